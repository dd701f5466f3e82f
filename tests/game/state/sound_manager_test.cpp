// The shared sound player: the last one created wins, effects overlap, the loop, muting.
#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/audio/register_audio.h"
#include "engine/core/engine.h"
#include "game/state/sound_manager.h"

namespace game {
namespace {

std::shared_ptr<engine::AudioClip> Tone(const char* name, float seconds) {
    // The length is cut to whole samples, so 0.5 seconds gives 22050. All have the same non-zero
    // value, as only the playing time matters here.
    std::vector<std::int16_t> s(static_cast<size_t>(seconds * 44100), 1000);
    return engine::AudioClip::FromSamples(name, 1, std::move(s));
}

class SoundManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::AddAudioSystem(engine, true); }
    // Builds a player with two sources on one object. The sources are added first and then
    // assigned by hand, so effectSource and loopSource are set before a test uses them.
    SoundManager& Make(const char* name) {
        auto& obj = engine.CreateObject(name);
        auto& effect = obj.AddComponent<engine::AudioSource>();
        auto& loop = obj.AddComponent<engine::AudioSource>();
        loop.loop = true;
        auto& sm = obj.AddComponent<SoundManager>();
        sm.effectSource = effect.SelfRef<engine::AudioSource>();
        sm.loopSource = loop.SelfRef<engine::AudioSource>();
        return sm;
    }
    engine::Engine engine;
};

TEST_F(SoundManagerTest, TheLastOneCreatedPlaysEverything) {
    SoundManager& first = Make("SoundManager");
    SoundManager& second = Make("SoundManager (2)");
    EXPECT_EQ(SoundManager::instance.get(), &second);
    SoundManager::instance->PlayEffect(Tone("coin", 0.5f));
    // One tick is 1/60 second, far less than the 0.5 second clip, so the effect is still playing
    // when it is checked.
    engine.Tick(1.0f / 60);
    EXPECT_TRUE(second.effectSource->isPlaying());
    EXPECT_FALSE(first.effectSource->isPlaying());
    // Destroying the owning object must also clear the shared instance, which is why callers can
    // test it before use.
    engine.Destroy(&second.gameObject());
    EXPECT_FALSE(SoundManager::instance);  // gone with its object, never dangling
}

TEST_F(SoundManagerTest, LoopStartsStopsAndClearsAndMutingCoversBothSources) {
    SoundManager& sm = Make("SoundManager");
    // The argument is the volume given to both sources: 0 mutes and 1 restores.
    sm.StopSound(0);
    EXPECT_FLOAT_EQ(sm.effectSource->volume, 0);
    EXPECT_FLOAT_EQ(sm.loopSource->volume, 0);
    auto fire = Tone("fireball", 0.2f);
    sm.PlayLoop(fire);                                    // on a muted player the loop still runs, silently
    // 30 ticks of 1/60 make 0.5 seconds, two and a half times the 0.2 second clip. A source that
    // did not loop would have stopped by then.
    for (int i = 0; i < 30; ++i) engine.Tick(1.0f / 60);  // longer than the clip: it loops
    EXPECT_TRUE(sm.loopSource->isPlaying());
    EXPECT_EQ(sm.loopSource->clip, fire);
    sm.StopLoop();
    EXPECT_FALSE(sm.loopSource->isPlaying());
    // The clip is released as well as stopped.
    EXPECT_EQ(sm.loopSource->clip, nullptr);
    sm.StopSound(1);
    EXPECT_FLOAT_EQ(sm.effectSource->volume, 1);
}

}  // namespace
}  // namespace game
