// The per-frame passes (FixedUpdate, Update, LateUpdate, OnGUI): who is called, in which order,
// and what a hook that changes the scene in the middle of a pass does to the rest of the frame.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace {

using engine::Engine;
using engine::GameObject;

std::vector<std::string> gCalls;

// Records every hook as "label.X" (F, U, L and G for the four passes). `onStart`, `onUpdate`
// and `onFixedUpdate` run once, in the next call of that hook.
class Hooked : public engine::Component {
  public:
    explicit Hooked(std::string name = "") : label(std::move(name)) {}
    std::string label;
    std::function<void()> onStart, onUpdate, onFixedUpdate;
    void Awake() override { gCalls.push_back(label + ".Awake"); }
    void OnEnable() override { gCalls.push_back(label + ".OnEnable"); }
    void Start() override {
        gCalls.push_back(label + ".Start");
        if (auto fn = std::exchange(onStart, nullptr)) fn();
    }
    void FixedUpdate() override {
        gCalls.push_back(label + ".F");
        if (auto fn = std::exchange(onFixedUpdate, nullptr)) fn();
    }
    void Update() override {
        gCalls.push_back(label + ".U");
        if (auto fn = std::exchange(onUpdate, nullptr)) fn();
    }
    void LateUpdate() override { gCalls.push_back(label + ".L"); }
    void OnGUI() override { gCalls.push_back(label + ".G"); }
    void OnDisable() override { gCalls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { gCalls.push_back(label + ".OnDestroy"); }
};

// Takes its hooks from its base class.
class InheritsHooks : public Hooked {
  public:
    using Hooked::Hooked;
};

// Overrides none of the per-frame hooks.
class Quiet : public engine::Component {
  public:
    void Awake() override { gCalls.push_back("quiet.Awake"); }
};

std::string Joined(const std::vector<std::string>& calls, const std::string& suffix = "") {
    std::string out;
    for (const auto& c : calls)
        if (suffix.empty() || c.ends_with(suffix)) out += (out.empty() ? "" : " ") + c;
    return out;
}

class FramePassesTest : public ::testing::Test {
  public:  // the cases' actions reach the scene through it
    void SetUp() override { gCalls.clear(); }
    GameObject& Make(const std::string& name, GameObject* parent = nullptr) {
        GameObject& o = engine.CreateObject(name, parent ? &parent->transform() : nullptr);
        hooked[name] = &o.AddComponent<Hooked>(name);
        objects[name] = &o;
        return o;
    }
    // One frame with exactly one fixed step; what it called.
    std::string Frame(const std::string& suffix = "") {
        gCalls.clear();
        engine.Tick(0.02f);
        return Joined(gCalls, suffix);
    }
    Engine engine;
    std::map<std::string, Hooked*> hooked;
    std::map<std::string, GameObject*> objects;
};

TEST_F(FramePassesTest, EveryPassRunsInDepthFirstSceneOrderWhateverTheOrderOfCreation) {
    // Made out of order, then put in place: roots a, c; a holds a1 (holding a1x and m) and a2.
    // k is kept across loads, so it comes after every object of the active scene.
    GameObject& k = Make("k");
    engine.DontDestroyOnLoad(k);
    Make("c");
    GameObject& a = Make("a");
    a.transform().SetSiblingIndex(0);
    Make("a2", &a);
    GameObject& a1 = Make("a1", &a);
    a1.transform().SetSiblingIndex(0);
    a1.AddComponent<Quiet>();
    Make("a1x", &a1);
    GameObject& m = Make("m");
    m.transform().SetParent(&a1.transform());
    a1.AddComponent<InheritsHooks>("a1+");  // a second component of a1 comes after its first

    const std::string order = "a a1 a1+ a1x m a2 c k";
    auto each = [&](const std::string& hook) {
        std::string out;
        for (size_t at = 0, end; at < order.size(); at = end + 1) {
            end = std::min(order.find(' ', at), order.size());
            out += (at ? " " : "") + order.substr(at, end - at) + "." + hook;
        }
        return out;
    };
    // Start runs in the order the components woke; then every FixedUpdate, every Update, every
    // LateUpdate and every OnGUI, each pass in the order of the tree.
    EXPECT_EQ(Frame(), "k.Start c.Start a.Start a2.Start a1.Start a1x.Start m.Start a1+.Start " + each("F") + " " +
                           each("U") + " " + each("L") + " " + each("G"));
}

TEST_F(FramePassesTest, TheOrderFollowsTheTreeWhenItChangesBetweenFrames) {
    GameObject& a = Make("a");
    GameObject& a1 = Make("a1", &a);
    Make("a1x", &a1);
    GameObject& a2 = Make("a2", &a);
    GameObject& c = Make("c");
    Make("d");
    EXPECT_EQ(Frame(".U"), "a.U a1.U a1x.U a2.U c.U d.U");

    // Each change below is made between frames; the next frame shows the order it makes.
    c.transform().SetParent(&objects["a1x"]->transform());
    EXPECT_EQ(Frame(".U"), "a.U a1.U a1x.U c.U a2.U d.U");
    engine.Destroy(&a2);
    EXPECT_EQ(Frame(".U"), "a.U a1.U a1x.U c.U d.U");
    Make("n", &a);  // after a1's subtree, before d
    EXPECT_EQ(Frame(".U"), "a.U a1.U a1x.U c.U n.U d.U");
    objects["n"]->transform().SetSiblingIndex(0);
    EXPECT_EQ(Frame(".U"), "a.U n.U a1.U a1x.U c.U d.U");
    objects["d"]->transform().SetSiblingIndex(0);
    EXPECT_EQ(Frame(".U"), "d.U a.U n.U a1.U a1x.U c.U");
    a1.transform().SetParent(nullptr);  // the last root
    EXPECT_EQ(Frame(".U"), "d.U a.U n.U a1.U a1x.U c.U");
    a.transform().SetParent(&a1.transform());
    EXPECT_EQ(Frame(".U"), "d.U a1.U a1x.U c.U a.U n.U");
    engine.Destroy(hooked["a1x"]);  // the component alone: its object stays, and c under it
    EXPECT_EQ(Frame(".U"), "d.U a1.U c.U a.U n.U");
    objects["a1x"]->AddComponent<Hooked>("a1x'");
    EXPECT_EQ(Frame(".U"), "d.U a1.U a1x'.U c.U a.U n.U");
}

// A hook of `actor` changes the scene in the middle of the Update pass of a frame.
struct MidPassCase {
    const char* what;
    const char* actor;
    std::function<void(FramePassesTest&)> before;  // between the first frame and the one that acts
    std::function<void(FramePassesTest&)> act;
    const char* frame;  // every Update, LateUpdate and lifecycle hook of the frame that acts
    const char* next;   // and of the frame after it
};

void PrintTo(const MidPassCase& c, std::ostream* os) {
    *os << c.what;
}

class MidPassTest : public FramePassesTest, public ::testing::WithParamInterface<MidPassCase> {};

TEST_P(MidPassTest, TheRestOfTheFrameSeesTheChangeAsItAlwaysHas) {
    // p, q (holding q1), r: all started.
    const MidPassCase& c = GetParam();
    Make("p");
    GameObject& q = Make("q");
    Make("q1", &q);
    Make("r");
    engine.Tick(0.02f);
    if (c.before) c.before(*this);
    hooked[c.actor]->onUpdate = [this, &c] { c.act(*this); };
    auto frame = [&] {
        gCalls.clear();
        engine.Tick(0.02f);
        std::vector<std::string> kept;
        for (const auto& call : gCalls)
            if (!call.ends_with(".F") && !call.ends_with(".G")) kept.push_back(call);
        return Joined(kept);
    };
    EXPECT_EQ(frame(), c.frame) << c.what;
    EXPECT_EQ(frame(), c.next) << c.what;
}

const MidPassCase kMidPass[] = {
    {"a later component switched off is skipped from then on", "p", nullptr,
     [](FramePassesTest& t) { t.hooked["q"]->SetEnabled(false); },
     "p.U q.OnDisable q1.U r.U p.L q1.L r.L", "p.U q1.U r.U p.L q1.L r.L"},
    {"an earlier component switched off has had its Update", "r", nullptr,
     [](FramePassesTest& t) { t.hooked["p"]->SetEnabled(false); },
     "p.U q.U q1.U r.U p.OnDisable q.L q1.L r.L", "q.U q1.U r.U q.L q1.L r.L"},
    {"a later started component switched back on runs in the same pass", "p",
     [](FramePassesTest& t) { t.hooked["q"]->SetEnabled(false); },
     [](FramePassesTest& t) { t.hooked["q"]->SetEnabled(true); },
     "p.U q.OnEnable q.U q1.U r.U p.L q.L q1.L r.L", "p.U q.U q1.U r.U p.L q.L q1.L r.L"},
    {"a component switched on before its Start waits for the next frame's Start", "p",
     [](FramePassesTest& t) {
         t.hooked["s"] = &t.objects["r"]->AddComponent<Hooked>("s");
         t.hooked["s"]->SetEnabled(false);
     },
     [](FramePassesTest& t) { t.hooked["s"]->SetEnabled(true); },
     "p.U s.OnEnable q.U q1.U r.U p.L q.L q1.L r.L", "s.Start p.U q.U q1.U r.U s.U p.L q.L q1.L r.L s.L"},
    {"a component destroyed in the pass runs to the end of the frame", "p", nullptr,
     [](FramePassesTest& t) { Engine::Get().Destroy(t.hooked["q"]); },
     "p.U q.U q1.U r.U p.L q.L q1.L r.L q.OnDisable q.OnDestroy", "p.U q1.U r.U p.L q1.L r.L"},
    {"an object destroyed in the pass runs to the end of the frame, its children too", "p", nullptr,
     [](FramePassesTest& t) { Engine::Get().Destroy(t.objects["q"]); },
     "p.U q.U q1.U r.U p.L q.L q1.L r.L q.OnDisable q.OnDestroy q1.OnDisable q1.OnDestroy",
     "p.U r.U p.L r.L"},
    {"an earlier object destroyed in the pass still has its LateUpdate", "r", nullptr,
     [](FramePassesTest& t) { Engine::Get().Destroy(t.objects["p"]); },
     "p.U q.U q1.U r.U p.L q.L q1.L r.L p.OnDisable p.OnDestroy", "q.U q1.U r.U q.L q1.L r.L"},
    {"a parent switched off takes its children out of the pass", "p", nullptr,
     [](FramePassesTest& t) { t.objects["q"]->SetActive(false); },
     "p.U q.OnDisable q1.OnDisable r.U p.L r.L", "p.U r.U p.L r.L"},
    {"a parent switched back on brings back its children, not itself, in the pass it happens", "p",
     [](FramePassesTest& t) { t.objects["q"]->SetActive(false); },
     [](FramePassesTest& t) { t.objects["q"]->SetActive(true); },
     "p.U q.OnEnable q1.OnEnable q1.U r.U p.L q.L q1.L r.L", "p.U q.U q1.U r.U p.L q.L q1.L r.L"},
    {"a component added in the pass wakes at once and starts next frame", "p", nullptr,
     [](FramePassesTest& t) { t.objects["r"]->AddComponent<Hooked>("s"); },
     "p.U s.Awake s.OnEnable q.U q1.U r.U p.L q.L q1.L r.L", "s.Start p.U q.U q1.U r.U s.U p.L q.L q1.L r.L s.L"},
    {"an object made in the pass wakes at once and starts next frame, in its place", "r", nullptr,
     [](FramePassesTest& t) { t.Make("s", t.objects["q"]); },
     "p.U q.U q1.U r.U s.Awake s.OnEnable p.L q.L q1.L r.L", "s.Start p.U q.U q1.U s.U r.U p.L q.L q1.L s.L r.L"},
    {"an object moved in the pass keeps its turn in this pass, the next passes follow the tree", "p", nullptr,
     [](FramePassesTest& t) { t.objects["r"]->transform().SetParent(&t.objects["p"]->transform()); },
     "p.U q.U q1.U r.U p.L r.L q.L q1.L", "p.U r.U q.U q1.U p.L r.L q.L q1.L"},
    {"a root moved last among its siblings in the pass", "q", nullptr,
     [](FramePassesTest& t) { t.objects["q"]->transform().SetSiblingIndex(2); },
     "p.U q.U q1.U r.U p.L r.L q.L q1.L", "p.U r.U q.U q1.U p.L r.L q.L q1.L"},
    {"an object kept across loads in the pass comes after the active scene", "p", nullptr,
     [](FramePassesTest& t) { Engine::Get().DontDestroyOnLoad(*t.objects["p"]); },
     "p.U q.U q1.U r.U q.L q1.L r.L p.L", "q.U q1.U r.U p.U q.L q1.L r.L p.L"},
};

INSTANTIATE_TEST_SUITE_P(Changes, MidPassTest, ::testing::ValuesIn(kMidPass));

TEST_F(FramePassesTest, ChangesInOneFixedStepShowInTheNextStepOfTheSameFrame) {
    Make("p");
    Make("q");
    Make("r");
    engine.Tick(0.02f);
    hooked["p"]->onFixedUpdate = [this] {
        hooked["q"]->SetEnabled(false);
        Make("s");
        engine.Destroy(objects["r"]);
    };
    // Two steps: s starts between them; q is out of both; r, destroyed at the end of the frame,
    // is in both.
    gCalls.clear();
    engine.Tick(0.04f);
    EXPECT_EQ(Joined(gCalls), "p.F q.OnDisable s.Awake s.OnEnable r.F s.Start p.F r.F s.F p.U r.U s.U p.L r.L s.L p.G "
                              "r.G s.G r.OnDisable r.OnDestroy");
}

TEST_F(FramePassesTest, AComponentSwitchedOffAndOnAgainByTheStartsOfOthersStartsInTheSameFrame) {
    // a, b, c wake together; a's Start switches b off before b's turn, c's Start switches it on.
    Make("a");
    Make("b");
    Make("c");
    hooked["a"]->onStart = [this] { hooked["b"]->SetEnabled(false); };
    hooked["c"]->onStart = [this] { hooked["b"]->SetEnabled(true); };
    EXPECT_EQ(Frame(), "a.Start b.OnDisable c.Start b.OnEnable b.Start a.F b.F c.F a.U b.U c.U a.L b.L c.L a.G b.G c.G");
}

}  // namespace
