// The screen fader: a scene opens covered and clears in 1.25 s of game time; a fade-out covers
// it again; with the game time scale at 0 it stands still.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "game/menus/screen_fader.h"

namespace game {
namespace {

class ScreenFaderTest : public ::testing::Test {
  protected:
    void SetUp() override { fader = &e.CreateObject("ScreenFader").AddComponent<ScreenFader>(); }
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) e.Tick(dt);
    }
    engine::Engine e;
    ScreenFader* fader = nullptr;
};

TEST_F(ScreenFaderTest, OpensCoveredAndClearsAtPointEightASecond) {
    EXPECT_EQ(ScreenFader::instance.get(), fader);
    EXPECT_FLOAT_EQ(fader->a, 1.0f);
    EXPECT_EQ(fader->FadingDirection, -1);
    EXPECT_EQ(fader->Depth, -1000);
    Frames(30);  // 0.5 s
    EXPECT_NEAR(fader->a, 0.6f, 1e-4f);
    Frames(44);  // 1.2333 s in all: not quite clear
    EXPECT_GT(fader->a, 0.0f);
    Frames(1);  // 1.25 s
    EXPECT_NEAR(fader->a, 0.0f, 1e-4f);
    Frames(60);
    EXPECT_EQ(fader->a, 0.0f);  // clamped, not below
}

TEST_F(ScreenFaderTest, AFadeOutCoversTheScreenAgainAndStopsAtOne) {
    Frames(90);
    fader->sceneLoaded(1);
    EXPECT_EQ(fader->FadingDirection, 1);
    Frames(30);
    EXPECT_NEAR(fader->a, 0.4f, 1e-4f);
    Frames(60);
    EXPECT_EQ(fader->a, 1.0f);
}

TEST_F(ScreenFaderTest, StandsStillWhileTheGameIsPaused) {
    Frames(15);
    float before = fader->a;
    engine::Time::SetTimeScale(0);
    Frames(120);
    EXPECT_EQ(fader->a, before);
    engine::Time::SetTimeScale(0.5f);
    Frames(30);  // 0.25 s of game time
    EXPECT_NEAR(fader->a, before - 0.2f, 1e-4f);
    engine::Time::SetTimeScale(1);
}

TEST_F(ScreenFaderTest, TheLastFaderCreatedIsTheInstanceAndNoneOnceItIsGone) {
    auto& second = e.CreateObject("Another").AddComponent<ScreenFader>();
    EXPECT_EQ(ScreenFader::instance.get(), &second);
    e.Destroy(&second.gameObject());
    Frames(1);
    EXPECT_EQ(ScreenFader::instance.get(), nullptr);
}

}  // namespace
}  // namespace game
