// Timed tasks (coroutines) and named delayed calls.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/tasks/task.h"

namespace engine {
namespace {

// Each coroutine writes to events when it gets past a wait, so the tests read progress and order
// from that list.
class Timed : public Component {
  public:
    std::vector<std::string> events;
    int pings = 0;

    // The label is taken by value because the coroutine goes on after the caller's statement has
    // ended; a reference to a temporary string would dangle at the first wait.
    Task WaitGame(float seconds, std::string label) {
        co_await WaitForSeconds{seconds};
        events.push_back(label);
    }
    Task WaitReal(float seconds, std::string label) {
        co_await WaitForSecondsRealtime{seconds};
        events.push_back(label);
    }
    // Logs before it waits, so after the last event one wait is still open: Ticker(3) logs its
    // third event on the second Tick but ends on the third.
    Task Ticker(int n) {
        for (int i = 0; i < n; ++i) {
            events.push_back("tick" + std::to_string(i));
            co_await NextFrame{};
        }
    }
    Task Child(float seconds) {
        co_await WaitForSeconds{seconds};
        events.push_back("child");
    }
    Task Parent() {
        events.push_back("parent-begin");
        co_await Child(0.1f);
        events.push_back("parent-end");
    }
    Task Immediate() { co_return; }
    // Awaits children that finish without ever suspending, so the whole loop runs inside a single
    // resume.
    Task ManyImmediate(int n) {
        for (int i = 0; i < n; ++i) co_await Immediate();
        events.push_back("many-done");
    }
    void Ping() { ++pings; }
};

BRAMBLE_COMPONENT(Timed) {
    // Invoke finds methods by this string, so a method must be registered here before it can be
    // called by name.
    r.Method("Ping", &Timed::Ping);
}

class TasksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BRAMBLE_REGISTER(Timed);
        timed = &engine.CreateObject("t").AddComponent<Timed>();
    }
    // Adding 0.5 before the cast rounds to the nearest frame count. 0.1 s at 60 frames per second
    // is 6 frames, even if the division gives slightly less than 6.
    void Run(float seconds, float dt = 1.0f / 60) {
        int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i) engine.Tick(dt);
    }
    Engine engine;
    // Points to a component the engine owns; it must not be used once its object has been
    // destroyed.
    Timed* timed = nullptr;
};

TEST_F(TasksTest, GameTimeWaitStandsStillAtTimeScaleZeroRealTimeDoesNot) {
    timed->StartCoroutine(timed->WaitGame(0.5f, "game"));
    timed->StartCoroutine(timed->WaitReal(0.5f, "real"));
    engine.clock().timeScale = 0;
    // The frames run without sleeping, so "real" time here is the sum of the unscaled frame
    // lengths given to Tick, not the wall clock.
    Run(1.0f);
    EXPECT_EQ(timed->events, (std::vector<std::string>{"real"}));
    engine.clock().timeScale = 1;
    // 0.4 s is still short of the 0.5 s wait, and the next 0.2 s passes it. The second spent at
    // scale 0 counted for nothing.
    Run(0.4f);
    EXPECT_EQ(timed->events.size(), 1u);
    Run(0.2f);
    EXPECT_EQ(timed->events, (std::vector<std::string>{"real", "game"}));
}

TEST_F(TasksTest, RunsToFirstWaitAtOnceAndResumesNextFrame) {
    timed->StartCoroutine(timed->Ticker(3));
    EXPECT_EQ(timed->events, (std::vector<std::string>{"tick0"}));
    engine.Tick(1.0f / 60);
    engine.Tick(1.0f / 60);
    EXPECT_EQ(timed->events, (std::vector<std::string>{"tick0", "tick1", "tick2"}));
    // The task has logged everything but is still parked on its last NextFrame.
    EXPECT_EQ(engine.tasks().Count(), 1u);
    engine.Tick(1.0f / 60);
    EXPECT_EQ(engine.tasks().Count(), 0u);
}

TEST_F(TasksTest, StopOneStopAllAndOwnerDestroyed) {
    auto a = timed->StartCoroutine(timed->WaitGame(0.1f, "a"));
    timed->StartCoroutine(timed->WaitGame(0.1f, "b"));
    timed->StopCoroutine(a);
    Run(0.2f);
    EXPECT_EQ(timed->events, (std::vector<std::string>{"b"}));

    timed->events.clear();
    timed->StartCoroutine(timed->WaitGame(0.1f, "c"));
    timed->StartCoroutine(timed->WaitGame(0.1f, "d"));
    timed->StopAllCoroutines();
    Run(0.2f);
    EXPECT_TRUE(timed->events.empty());

    timed->StartCoroutine(timed->WaitGame(0.1f, "e"));
    engine.Destroy(&timed->gameObject());
    Run(0.2f);
    // The component and its events are gone by now, so the engine's task count is checked instead.
    EXPECT_EQ(engine.tasks().Count(), 0u);
}

TEST_F(TasksTest, DeactivatingTheObjectStopsItsTasks) {
    timed->StartCoroutine(timed->WaitGame(0.1f, "x"));
    // Off and on again with no Tick between: the tasks stop in the call itself, and activating the
    // object does not bring them back.
    timed->gameObject().SetActive(false);
    timed->gameObject().SetActive(true);
    Run(0.2f);
    EXPECT_TRUE(timed->events.empty());
}

TEST_F(TasksTest, NestedTasksAndManySynchronousChildrenDoNotGrowTheStack) {
    timed->StartCoroutine(timed->Parent());
    EXPECT_EQ(timed->events, (std::vector<std::string>{"parent-begin"}));
    Run(0.2f);
    EXPECT_EQ(timed->events, (std::vector<std::string>{"parent-begin", "child", "parent-end"}));
    // All 200000 children finish inside this call, with no Tick. If each one resumed its parent by
    // a nested call, the stack would overflow.
    timed->StartCoroutine(timed->ManyImmediate(200000));
    EXPECT_EQ(timed->events.back(), "many-done");
}

TEST_F(TasksTest, NamedDelayedCallRunsAfterGameTimeAndCanBeCancelled) {
    timed->Invoke("Ping", 0.5f);
    EXPECT_TRUE(timed->IsInvoking("Ping"));
    // 27 frames (0.45 s) stay below the delay; the 6 that follow bring it to 0.55 s.
    Run(0.45f);
    EXPECT_EQ(timed->pings, 0);
    Run(0.1f);
    EXPECT_EQ(timed->pings, 1);
    EXPECT_FALSE(timed->IsInvoking("Ping"));

    timed->Invoke("Ping", 0.1f);
    timed->CancelInvoke("Ping");
    Run(0.3f);
    EXPECT_EQ(timed->pings, 1);

    timed->Invoke("Ping", 0.1f);
    // A pending call is held by the stopped clock, not dropped: it runs once game time moves
    // again.
    engine.clock().timeScale = 0;
    Run(0.5f);
    EXPECT_EQ(timed->pings, 1);
    engine.clock().timeScale = 1;
    Run(0.2f);
    EXPECT_EQ(timed->pings, 2);
}

TEST_F(TasksTest, UnknownNamedCallIsLoggedNotRun) {
    Log::BeginCapture();
    timed->Invoke("NoSuchMethod", 0.1f);
    Log::EndCapture();
    EXPECT_TRUE(Log::SawPart("NoSuchMethod"));
    EXPECT_FALSE(timed->IsInvoking("NoSuchMethod"));
}

}  // namespace
}  // namespace engine
