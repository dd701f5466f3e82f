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
        // The silent driver takes the sound at the pace of a real device: 0.2 s at pitch 2 lasts
        // at least about 0.1 s of wall time however fast the machine (a slower or loaded one
        // only takes longer), and it does end (the limit is for a sound that never would).
        const Uint64 start = SDL_GetTicks64();
        source.Play();
        while (source.isPlaying() && SDL_GetTicks64() - start < 30000) SDL_Delay(5);
        const Uint64 elapsed = SDL_GetTicks64() - start;
        EXPECT_FALSE(source.isPlaying()) << "the sound never ended";
        EXPECT_GE(elapsed, 80u) << "0.2 s at pitch 2 ended before its time";
    }
    // Closed with its engine: a new one opens again.
    engine::AudioSystem again(false);
    EXPECT_TRUE(again.deviceOpen());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// A device put off to the second frame: the first frame begins without it, sounds played before
// it opens wait where they are, and then the device has them.
TEST(AudioDevice, APutOffDeviceOpensAtTheSecondFrameAndTakesOverWhatWaited) {
    engine::Engine engine;
    auto& audio = engine::AddAudioSystem(engine, false, true);
    EXPECT_FALSE(audio.deviceOpen());
    auto& source = engine.CreateObject("music").AddComponent<engine::AudioSource>();
    source.clip = audio_test::SineClip(440, 0.2);
    source.Play();
    engine.Tick(0.5f);
    EXPECT_FALSE(audio.deviceOpen()) << "the first frame does not wait for the device";
    EXPECT_TRUE(source.isPlaying()) << "half a second of the first frame did not run the sound out";
    EXPECT_EQ(source.time(), 0.0f);
    engine.Tick(1.0f / 60);
    ASSERT_TRUE(audio.deviceOpen());
    EXPECT_EQ(audio.driverName(), "dummy");
    EXPECT_TRUE(source.isPlaying()) << "the device takes the waiting sound over";
    engine::AudioSystem second(false);
    EXPECT_FALSE(second.deviceOpen()) << "still one device per process";
}

}  // namespace
