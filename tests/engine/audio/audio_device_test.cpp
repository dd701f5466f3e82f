#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "audio_fixtures.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/register_audio.h"
#include "engine/core/engine.h"

namespace {

// With no usable sound card the service falls back to SDL's silent driver, whose thread still
// pulls the mix in real time: a clip plays for its length and stops.
TEST(AudioDevice, FallsBackToTheSilentDriverAndPlaysInRealTime) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        engine::Engine engine;
        auto& audio = engine::AddAudioSystem(engine, false);
        ASSERT_TRUE(audio.deviceOpen());
        EXPECT_EQ(audio.driverName(), "dummy");

        engine::AudioSystem second(false);
        EXPECT_FALSE(second.deviceOpen()) << "one device per process";

        auto& source = engine.CreateObject("effect").AddComponent<engine::AudioSource>();
        source.clip = audio_test::SineClip(440, 0.2);
        source.pitch = 2;
        const Uint64 start = SDL_GetTicks64();
        source.Play();
        while (source.isPlaying() && SDL_GetTicks64() - start < 3000) SDL_Delay(5);
        const Uint64 elapsed = SDL_GetTicks64() - start;
        EXPECT_FALSE(source.isPlaying());
        EXPECT_GE(elapsed, 80u) << "0.2 s at pitch 2";
        EXPECT_LT(elapsed, 500u);
    }
    // Closed with its engine: a new one opens again.
    engine::AudioSystem again(false);
    EXPECT_TRUE(again.deviceOpen());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
