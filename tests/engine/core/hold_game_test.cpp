// A held game (something covers the whole screen): the frames go on, the game does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/tasks/task.h"

namespace {

using engine::Engine;

// Counts its hooks and runs a game-time and a real-time wait.
class Counter : public engine::Component {
  public:
    int starts = 0, fixed = 0, updates = 0, lates = 0, guis = 0;
    bool gameWaitDone = false, realWaitDone = false;
    void Start() override {
        ++starts;
        StartCoroutine(GameWait(this));
        StartCoroutine(RealWait(this));
    }
    void FixedUpdate() override { ++fixed; }
    void Update() override { ++updates; }
    void LateUpdate() override { ++lates; }
    void OnGUI() override { ++guis; }

    static engine::Task GameWait(Counter* c) {
        co_await engine::WaitForSeconds{1.0f};
        c->gameWaitDone = true;
    }
    static engine::Task RealWait(Counter* c) {
        co_await engine::WaitForSecondsRealtime{1.0f};
        c->realWaitDone = true;
    }
};

class HoldGameTest : public ::testing::Test {
  protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i) e.Tick(0.1f);
    }
    Engine e;
};

TEST_F(HoldGameTest, AHeldGameGetsNoTimeAndNoHooksButIsStillDrawn) {
    auto& c = e.CreateObject("counter").AddComponent<Counter>();
    Frames(3);  // 0.3 s of 1 s
    ASSERT_EQ(c.starts, 1);
    const int fixed = c.fixed, updates = c.updates, lates = c.lates, guis = c.guis;
    const double gameTime = e.clock().time, playTime = e.clock().realPlayTime;

    e.HoldGame(true);
    EXPECT_TRUE(e.gameHeld());
    Frames(50);  // five real seconds behind the cover
    EXPECT_EQ(e.clock().time, gameTime);
    EXPECT_EQ(e.clock().realPlayTime, playTime);
    EXPECT_NEAR(e.clock().unscaledTime, playTime + 5.0, 1e-4);  // real time itself goes on
    EXPECT_FLOAT_EQ(e.clock().unscaledDeltaTime, 0.1f);
    EXPECT_EQ(e.clock().deltaTime, 0.0f);
    EXPECT_EQ(c.fixed, fixed);
    EXPECT_EQ(c.updates, updates);
    EXPECT_EQ(c.lates, lates);
    EXPECT_EQ(c.guis, guis + 50);  // the frame is still drawn
    EXPECT_FALSE(c.gameWaitDone);
    EXPECT_FALSE(c.realWaitDone);

    // Given back, the game goes on where it stood: both waits need their last 0.7 s.
    e.HoldGame(false);
    EXPECT_FALSE(e.gameHeld());
    Frames(6);
    EXPECT_FALSE(c.gameWaitDone);
    EXPECT_FALSE(c.realWaitDone);
    Frames(2);
    EXPECT_TRUE(c.gameWaitDone);
    EXPECT_TRUE(c.realWaitDone);
    EXPECT_GT(c.updates, updates);
    EXPECT_GT(c.fixed, fixed);
}

TEST_F(HoldGameTest, ComponentsMadeWhileHeldStartOnlyOnceTheHoldEnds) {
    e.HoldGame(true);
    auto& c = e.CreateObject("late").AddComponent<Counter>();
    Frames(3);
    EXPECT_EQ(c.starts, 0);
    e.HoldGame(false);
    Frames(1);
    EXPECT_EQ(c.starts, 1);
}

TEST_F(HoldGameTest, HoldsNestAndAReleaseWithoutAHoldIsIgnored) {
    e.HoldGame(false);
    EXPECT_FALSE(e.gameHeld());
    e.HoldGame(true);
    e.HoldGame(true);
    e.HoldGame(false);
    EXPECT_TRUE(e.gameHeld());
    Frames(2);
    EXPECT_EQ(e.clock().time, 0.0);
    e.HoldGame(false);
    EXPECT_FALSE(e.gameHeld());
    Frames(2);
    EXPECT_NEAR(e.clock().time, 0.2, 1e-6);
}

}  // namespace
