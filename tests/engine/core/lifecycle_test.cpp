// The order of the lifecycle hooks, activation, destruction at the end of the frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace {

using engine::Engine;
using engine::GameObject;

// Log shared by the Recorders of a test, in call order, so a test can compare whole sequences. It
// outlives the Engine of each test, so SetUp empties it; otherwise entries of an earlier test
// would count in the next one.
std::vector<std::string> gCalls;

// Writes "label.Hook" for each hook it gets. The label goes in through the constructor because
// AddComponent runs Awake at once; a label set afterwards would be missing from the first two
// entries.
class Recorder : public engine::Component {
  public:
    explicit Recorder(std::string name = "") : label(std::move(name)) {}
    std::string label;
    void Awake() override { gCalls.push_back(label + ".Awake"); }
    void OnEnable() override { gCalls.push_back(label + ".OnEnable"); }
    void Start() override { gCalls.push_back(label + ".Start"); }
    void Update() override { gCalls.push_back(label + ".Update"); }
    void FixedUpdate() override { gCalls.push_back(label + ".FixedUpdate"); }
    void LateUpdate() override { gCalls.push_back(label + ".LateUpdate"); }
    void OnDisable() override { gCalls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { gCalls.push_back(label + ".OnDestroy"); }
};

class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override { gCalls.clear(); }
    Engine engine;
};

TEST_F(LifecycleTest, AwakeAndEnableAtOnceStartBeforeFirstUpdateThenFrameOrder) {
    GameObject& a = engine.CreateObject("a");
    a.AddComponent<Recorder>("a");
    GameObject& b = engine.CreateObject("b");
    b.AddComponent<Recorder>("b");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    gCalls.clear();
    engine.Tick(0.02f);  // exactly one fixed step
    // Each phase covers both objects before the next phase begins, with a before b as they were
    // created. Both Starts come ahead of the first FixedUpdate, so no hook of the frame runs on an
    // object that has not started.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate",
                                                "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, FixedStepsFollowGameTimeAndTimeScale) {
    GameObject& a = engine.CreateObject("a");
    a.AddComponent<Recorder>("a");
    auto fixedCount = [] { return std::count(gCalls.begin(), gCalls.end(), std::string("a.FixedUpdate")); };
    gCalls.clear();
    // 60 frames make one second of game time and the fixed step is 0.02 s, hence 50 steps: some
    // frames run no step at all.
    for (int i = 0; i < 60; ++i) engine.Tick(1.0f / 60);  // one second
    EXPECT_EQ(fixedCount(), 50);
    gCalls.clear();
    // With the scale at 0 game time stands still, so no fixed step falls due, while Update still
    // runs once per frame.
    engine.clock().timeScale = 0;
    for (int i = 0; i < 60; ++i) engine.Tick(1.0f / 60);
    EXPECT_EQ(fixedCount(), 0);
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), std::string("a.Update")), 60);
}

TEST_F(LifecycleTest, InactiveObjectsGetNoHooksUntilActivated) {
    GameObject& parent = engine.CreateObject("parent");
    parent.SetActive(false);
    // The child is never switched off itself; it is inactive only through its parent, so its hooks
    // are held back by the state of the hierarchy.
    GameObject& child = engine.CreateObject("child", &parent.transform());
    child.AddComponent<Recorder>("child");
    engine.Tick(0.02f);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_FALSE(child.activeInHierarchy());

    // Activation reaches down to the child and runs the held-back Awake and OnEnable inside this
    // call. Start still waits for the next Tick.
    parent.SetActive(true);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"child.Awake", "child.OnEnable"}));
    gCalls.clear();
    engine.Tick(0.02f);
    ASSERT_FALSE(gCalls.empty());
    EXPECT_EQ(gCalls.front(), "child.Start");

    gCalls.clear();
    parent.SetActive(false);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"child.OnDisable"}));
    gCalls.clear();
    parent.SetActive(true);  // no second Awake or Start
    engine.Tick(0.02f);
    // Only the front is compared, since the Tick has added the frame's own hooks behind it.
    EXPECT_EQ(gCalls.front(), "child.OnEnable");
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), std::string("child.Start")), 0);
}

TEST_F(LifecycleTest, DisabledComponentGetsAwakeButNoStartUntilEnabled) {
    GameObject& a = engine.CreateObject("a");
    auto& r = a.AddComponent<Recorder>("a");
    // Awake and OnEnable have already run inside AddComponent, and the clear below drops them.
    // Start has not run yet, so it stays pending for as long as the component is disabled.
    r.SetEnabled(false);
    gCalls.clear();
    engine.Tick(0.02f);
    EXPECT_TRUE(gCalls.empty());
    r.SetEnabled(true);
    engine.Tick(0.02f);
    EXPECT_EQ(gCalls.front(), "a.OnEnable");
    EXPECT_EQ(gCalls[1], "a.Start");
}

// Destroys its victim from inside Update and looks at the reference again straight away, to record
// that the object outlives the call. Once the victim is gone the Ref tests false, and later
// Updates return early.
class Destroyer : public engine::Component {
  public:
    engine::Ref<GameObject> victim;
    bool sawAliveAfterDestroy = false;
    void Update() override {
        if (!victim) return;
        Engine::Get().Destroy(victim.get());
        sawAliveAfterDestroy = victim.get() != nullptr;  // still there until the frame ends
    }
};

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    GameObject& victim = engine.CreateObject("victim");
    victim.AddComponent<Recorder>("v");
    GameObject& child = engine.CreateObject("child", &victim.transform());
    child.AddComponent<Recorder>("c");
    // A Ref can be asked after the object is gone; the plain references victim and child must not
    // be used after the Tick.
    auto childRef = child.SelfRef();
    auto& d = engine.CreateObject("killer").AddComponent<Destroyer>();
    d.victim = victim.SelfRef();
    gCalls.clear();
    engine.Tick(0.02f);
    EXPECT_TRUE(d.sawAliveAfterDestroy);
    EXPECT_FALSE(d.victim);
    EXPECT_FALSE(childRef);  // children go with their parent
    // Hooks of the frame still ran, then OnDisable and OnDestroy, parent first.
    auto pos = [&](const std::string& s) {
        // Gives the index of the first match, or gCalls.size() when there is none, so a missing
        // entry on the left of EXPECT_LT fails the check.
        return std::find(gCalls.begin(), gCalls.end(), s) - gCalls.begin();
    };
    EXPECT_LT(pos("v.LateUpdate"), pos("v.OnDestroy"));
    EXPECT_LT(pos("v.OnDestroy"), pos("c.OnDestroy"));
    EXPECT_EQ(engine.Find("victim"), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsGameTime) {
    GameObject& a = engine.CreateObject("a");
    engine.Destroy(&a, 0.5f);
    auto ref = a.SelfRef();
    // 29 frames are 0.483 s, just short of the 0.5 s delay. The 30th lands on 0.5 only up to float
    // rounding, so a 31st (0.517 s) follows before the object must be gone.
    for (int i = 0; i < 29; ++i) engine.Tick(1.0f / 60);
    EXPECT_TRUE(ref);
    engine.Tick(1.0f / 60);
    engine.Tick(1.0f / 60);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, TransformHierarchyComposesPositionRotationAndScale) {
    GameObject& p = engine.CreateObject("p");
    p.transform().SetLocalPosition({10, 0, 0});
    p.transform().SetLocalRotation(90);
    p.transform().SetLocalScale({2, 2, 1});
    GameObject& c = engine.CreateObject("c", &p.transform());
    c.transform().SetLocalPosition({1, 0, 0});
    // The child's (1, 0) is scaled by 2 to (2, 0), turned by 90 degrees to (0, 2), then moved by
    // the parent's (10, 0) to (10, 2).
    engine::Vec3 w = c.transform().Position();
    EXPECT_NEAR(w.x, 10, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    // Setting a world position has to undo the parent's transform: here the world origin
    // corresponds to local (0, 5), which scales to (0, 10), turns to (-10, 0) and moves to (0, 0).
    c.transform().SetPosition({0, 0, 0});
    EXPECT_NEAR(c.transform().Position().x, 0, 1e-5);
    EXPECT_NEAR(c.transform().Position().y, 0, 1e-5);
    EXPECT_EQ(p.transform().GetChild(0), &c.transform());
    // An index past the last child gives null.
    EXPECT_EQ(p.transform().GetChild(1), nullptr);
    EXPECT_EQ(p.transform().Find("c"), &c.transform());
    // Re-parenting keeps the world position.
    c.transform().SetParent(nullptr);
    EXPECT_NEAR(c.transform().Position().x, 0, 1e-5);
    EXPECT_EQ(p.transform().ChildCount(), 0);
}

}  // namespace
