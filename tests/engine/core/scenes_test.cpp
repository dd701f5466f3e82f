// Scenes from content: building, references, templates, keep-across-loads, background loads,
// and the one-line errors of broken files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/content/content_loader.h"
#include "engine/content/tiled_map.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/render/register_render.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

// Filled in call order and shared by every test of this file; SetUp empties it, and some cases
// empty it again midway so that the later checks see only what followed.
std::vector<std::string> gProbeEvents;

// The label is written by the engine from the content file and then used as the prefix of each
// event, so "root.Awake" in the log also shows that the fields were set before Awake ran.
class Probe : public Component {
  public:
    std::string label;
    Ref<GameObject> target;
    float speed = 0;
    std::vector<int> values;
    bool keep = false;
    Ref<Probe> other;
    void Awake() override {
        gProbeEvents.push_back(label + ".Awake");
        // Moves the object out of the reach of scene loads as soon as it wakes. The event is
        // pushed first, so the log shows the Awake either way.
        if (keep) Engine::Get().DontDestroyOnLoad(gameObject());
    }
    void Start() override { gProbeEvents.push_back(label + ".Start"); }
    void OnDestroy() override { gProbeEvents.push_back(label + ".OnDestroy"); }
};

// The strings are the keys that the fixtures' scene files, templates and map properties use, and
// the error texts below quote them. Renaming one here without the fixtures turns it into an
// unknown field.
BRAMBLE_COMPONENT(Probe) {
    r.Field("label", &Probe::label)
        .Field("target", &Probe::target)
        .Field("speed", &Probe::speed)
        .Field("values", &Probe::values)
        .Field("keep", &Probe::keep)
        .Field("other", &Probe::other);
}

const std::filesystem::path kFixtures = std::filesystem::path(BRAMBLE_TEST_DIR) / "fixtures";

// Starts each test with a new engine over the fixture content. Derived fixtures and some tests
// point the content root elsewhere afterwards, which works because scenes are read only when they
// are loaded.
class ScenesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to come before the first load: a scene that names a type the registry does not hold
        // is refused with "unknown component type".
        BRAMBLE_REGISTER(Probe);
        gProbeEvents.clear();
        Assets::SetContentRoot(kFixtures / "content");
        ContentLoader::RegisterTemplateLoader();
        std::string error;
        ASSERT_TRUE(ProjectSettings::Load(kFixtures / "content/project.json", error)) << error;
        std::vector<std::string> list;
        ASSERT_TRUE(ReadSceneList(kFixtures / "content/scenes.json", list, error)) << error;
        // The place in this list is the build index that LoadScene(int) takes: 0 is "First" and 1
        // is "Second" in the tests below.
        engine.SetSceneList(list);
        engine.SetSceneSource(std::make_shared<ContentLoader>());
    }
    Engine engine;
};

TEST_F(ScenesTest, BuildsObjectsFieldsReferencesAndTemplatesThenWakesThemBeforeAnyStart) {
    ASSERT_TRUE(engine.LoadScene(0));
    ASSERT_EQ(engine.ActiveScene().name(), "First");
    GameObject* root = engine.ActiveScene().FindPath("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->tag, "Player");
    EXPECT_EQ(root->layer, 14);
    EXPECT_EQ(root->transform().Position(), (Vec3{1, 2, 0}));
    auto* probe = root->GetComponent<Probe>();
    EXPECT_FLOAT_EQ(probe->speed, 2.5f);
    EXPECT_EQ(probe->values, (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(probe->target);
    EXPECT_EQ(probe->target->name, "Child");
    // Root points at Child and Child points back at Root, so whichever is built first refers to an
    // object that does not exist yet. Both references hold only if they are resolved after the
    // objects are made.
    EXPECT_EQ(probe->target->GetComponent<Probe>()->target.get(), root);

    GameObject* coin = engine.ActiveScene().FindPath("Coin A");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->tag, "coin");
    // The template's own label is "coin", as the next test shows; the scene's value for this one
    // copy replaces it.
    EXPECT_EQ(coin->GetComponent<Probe>()->label, "coinA");
    EXPECT_EQ(coin->GetComponent<Probe>()->target->name, "Shine");

    // Inactive "Child" is not woken; every Awake comes before the first Start.
    engine.Tick(1.0f / 60);
    // The whole list is compared, so an extra event fails the test as much as a missing one or a
    // wrong order does.
    std::vector<std::string> expected = {"keeper.Awake", "root.Awake", "coinA.Awake",
                                         "keeper.Start", "root.Start", "coinA.Start"};
    EXPECT_EQ(gProbeEvents, expected);
}

TEST_F(ScenesTest, TemplateCopiesAreIndependentAndWakeAtOnce) {
    ASSERT_TRUE(engine.LoadScene(0));
    auto t = Assets::Load<Template>("Coin");
    ASSERT_TRUE(t);
    // Drops the events of the scene load, which include the Awake of the scene's own coin, so that
    // only the two copies made below are counted.
    gProbeEvents.clear();
    GameObject* a = engine.Instantiate(*t, {3, 4, 0});
    // The parent stands at (1, 2, 0), yet Position() must read back exactly the (6, 0, 0) passed
    // here: the parent's place is not added to it.
    GameObject* b = engine.Instantiate(*t, {6, 0, 0}, 0, &engine.ActiveScene().FindPath("Root")->transform());
    ASSERT_TRUE(a && b);
    // No frame has run since the copies were made, so their Awake came from Instantiate itself,
    // and their Start is still to come.
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"coin.Awake", "coin.Awake"}));
    EXPECT_EQ(a->transform().Position(), (Vec3{3, 4, 0}));
    EXPECT_EQ(b->transform().Position(), (Vec3{6, 0, 0}));
    // A reference inside a template has to lead to the copy's own child, not to the template's or
    // to that of another copy. This line checks the parent, the next one that the two targets
    // differ.
    EXPECT_EQ(a->GetComponent<Probe>()->target->transform().Parent(), &a->transform());
    EXPECT_NE(a->GetComponent<Probe>()->target.get(), b->GetComponent<Probe>()->target.get());
}

TEST_F(ScenesTest, KeptObjectsSurviveASceneLoadOthersAreDestroyed) {
    ASSERT_TRUE(engine.LoadScene("First"));
    engine.Tick(1.0f / 60);
    gProbeEvents.clear();
    engine.LoadScene(1);  // outside a frame: at once
    EXPECT_EQ(engine.ActiveScene().name(), "Second");
    EXPECT_NE(engine.Find("Keeper"), nullptr);
    EXPECT_EQ(engine.Find("Root"), nullptr);
    EXPECT_NE(std::find(gProbeEvents.begin(), gProbeEvents.end(), "root.OnDestroy"), gProbeEvents.end());
    EXPECT_EQ(std::find(gProbeEvents.begin(), gProbeEvents.end(), "keeper.OnDestroy"), gProbeEvents.end());
    // Old scene goes before the new one wakes.
    auto pos = [&](const std::string& s) { return std::find(gProbeEvents.begin(), gProbeEvents.end(), s); };
    // Both positions are iterators into the same log, so "less than" means "was called earlier".
    EXPECT_LT(pos("root.OnDestroy"), pos("second.Awake"));
}

// Asks for the load once, from inside a frame, and keeps the handle so that later frames do not
// ask again. Its object belongs to the active scene and goes with it when the new scene takes
// over.
class Loader : public Component {
  public:
    std::shared_ptr<AsyncLoad> op;
    int framesAfterAsk = 0;
    void Update() override {
        if (!op) op = Engine::Get().LoadSceneAsync("Second");
    }
};

TEST_F(ScenesTest, BackgroundLoadReplacesTheSceneWhenReady) {
    ASSERT_TRUE(engine.LoadScene("First"));
    auto& loader = engine.CreateObject("loader").AddComponent<Loader>();
    engine.Tick(1.0f / 60);
    // Copied out of the component because the loader is destroyed with the old scene; from then on
    // the reference above must not be used, while the shared handle stays valid.
    auto op = loader.op;
    ASSERT_TRUE(op);
    // The read runs on a worker thread: give it real time, up to a few seconds.
    for (int i = 0; i < 5000 && !op->isDone; ++i) {
        // Frames go on while the file is read. With at least 1 ms of sleep in each turn, 5000
        // turns give the worker five seconds or more before the checks below fail.
        engine.Tick(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(engine.ActiveScene().name(), "Second");
    // The load was asked for by name, but the scene still knows its place in the scene list.
    EXPECT_EQ(engine.ActiveScene().buildIndex(), 1);
}

TEST_F(ScenesTest, SceneChangeAskedDuringAFrameHappensAtItsEnd) {
    ASSERT_TRUE(engine.LoadScene("First"));
    struct Switcher : Component {
        std::string seenDuringFrame;
        void Update() override {
            Engine::Get().LoadScene(1);
            seenDuringFrame = Engine::Get().ActiveScene().name();
        }
    };
    auto& s = engine.CreateObject("switcher").AddComponent<Switcher>();
    // Taken before the frame because the component dies in it. The plain reference would dangle
    // after Tick, whereas a Ref tests false once its target is gone.
    auto ref = s.SelfRef<Switcher>();
    engine.Tick(1.0f / 60);
    EXPECT_EQ(engine.ActiveScene().name(), "Second");
    EXPECT_FALSE(ref);  // the switcher lived in the old scene
}

TEST_F(ScenesTest, ComponentReferencesCanNameTheNthComponentOfAType) {
    ASSERT_TRUE(engine.LoadScene("Twins"));
    auto* pointer = engine.ActiveScene().FindPath("Pointer")->GetComponent<Probe>();
    // The object pointed at carries more than one Probe, so the label is what tells which of them
    // the reference picked.
    ASSERT_TRUE(pointer->other);
    EXPECT_EQ(pointer->other->label, "second");
}

struct BrokenCase {
    const char* file;
    // A part of the message, not the whole of it: the test looks for it anywhere in the error, so
    // the wording around it may change freely.
    const char* mustSay;
};

// ScenesTest::SetUp runs first for every case with the intact fixtures; the test body then
// switches to a folder holding the broken file.
class BrokenContentTest : public ScenesTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenContentTest, StopsWithOneLineNamingTheFileAndThePlace) {
    // Each broken file is copied in as scene "Broken" of a scratch content folder.
    TempFolder temp("bramble-broken");
    const std::filesystem::path& dir = temp.folder;
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::copy(
        kFixtures / "content/templates", dir / "templates",
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // Every case takes the same name here, so the scene to load and the file name expected in the
    // error are the same for all of them.
    std::filesystem::copy_file(kFixtures / "broken" / GetParam().file, dir / "scenes/Broken.json",
                               std::filesystem::copy_options::overwrite_existing);
    Assets::SetContentRoot(dir);
    Log::BeginCapture();
    bool ok = engine.LoadScene("Broken");
    Log::EndCapture();
    EXPECT_FALSE(ok);
    const std::string& error = engine.FatalError();
    EXPECT_NE(error.find("Broken.json"), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().mustSay), std::string::npos) << error;
    // The message has to fit on one line, even when the JSON parser or a nested value is the
    // source of the trouble.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(engine.ActiveScene().ObjectCount(), 0u);  // nothing half-built was kept
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenContentTest,
    ::testing::Values(BrokenCase{"bad_json.json", "Broken.json:2:"},
                      BrokenCase{"unknown_component.json", "A/B: unknown component type \"Nope\""},
                      BrokenCase{"unknown_field.json", "Probe has no field \"sped\""},
                      BrokenCase{"wrong_type.json", "A, Probe.speed: expected a number, got \"fast\""},
                      BrokenCase{"wrong_list_item.json", "Probe.values[1]: expected a number"},
                      BrokenCase{"dangling_reference.json", "A, Probe.target: no object at \"./Missing\""},
                      BrokenCase{"unknown_template.json", "no template \"Ghost\""},
                      BrokenCase{"unknown_tag.json", "unknown tag \"enemyy\""},
                      BrokenCase{"bad_layer.json", "\"layer\" must be 0..31"},
                      BrokenCase{"not_a_scene.json", "a scene file is"},
                      BrokenCase{"unknown_key.json", "unknown key \"postion\""},
                      BrokenCase{"bad_vector.json", "transform.position: expected [x, y]"}),
    [](const auto& param) {
        // GoogleTest allows only letters, digits and underscores in these names, so the text is
        // cut at the first dot: "bad_json.json" becomes "bad_json".
        std::string n = param.param.file;
        return n.substr(0, n.find('.'));
    });

// ---- level maps built when first played ---------------------------------------------------

// A small level map: two tiles, and a marker whose label names the map; the map's properties
// point the holder's Probe at the marker and give it a label.
nlohmann::json LevelMap(const std::string& label, const std::string& target = "./Things/Marker") {
    // The tile data is read row by row, three to a row: [0, 0, 0] is an empty upper row, and [1,
    // 1, 0] puts tiles in the first two columns of the lower one. Tile numbers start at firstgid
    // 1, so 1 means the tile with id 0, ground_top.png, and 0 means no tile.
    nlohmann::json m = nlohmann::json::parse(R"({"width": 3, "height": 2, "tilewidth": 100, "tileheight": 100,
        "tilesets": [{"firstgid": 1, "tiles": [{"id": 0, "image": "ground_top.png"}]}],
        "layers": [
          {"type": "tilelayer", "name": "Ground", "width": 3, "height": 2, "data": [0, 0, 0, 1, 1, 0],
           "properties": [{"name": "collider", "type": "bool", "value": false}]},
          {"type": "objectgroup", "name": "Things",
           "objects": [{"id": 1, "name": "Marker", "x": 50, "y": 50, "point": true}]}]})");
    // The JSON library makes an object of a brace list whose items are all pairs starting with a
    // string, and an array of any other. The inner braces thus become objects with name, type and
    // value, the outer ones the array that holds them.
    m["properties"] = {{{"name", "Probe.target"}, {"type", "string"}, {"value", target}},
                       {{"name", "Probe.label"}, {"type", "string"}, {"value", label + " by the map"}}};
    // The indices reach the "Things" layer and its only object. This property sits on the marker,
    // not on the map, so it gives the marker a Probe of its own, labelled for example "b marker".
    m["layers"][1]["objects"][0]["properties"] = {
        {{"name", "Probe.label"}, {"type", "string"}, {"value", label + " marker"}}};
    return m;
}

// Names and component types of a subtree, depth first.
std::vector<std::string> Shape(GameObject& root) {
    // Walks with an explicit stack and writes one line per object, such as "Marker: Probe". Field
    // values and positions are left out, so two maps with different labels can still have the same
    // shape.
    std::vector<std::string> out;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        std::string line = o->name + ":";
        for (auto& c : o->Components()) line += " " + c->TypeName();
        out.push_back(line);
        auto& kids = o->transform().Children();
        // Pushed last to first, so that the first child is popped next. For children x and y the
        // stack gets y, then x; x and its whole subtree come out before y.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    return out;
}

// Writes a content folder of its own for each test, so that a test can change or add maps and
// scenes without touching the shared fixtures.
class LevelMapsTest : public ScenesTest {
  protected:
    void SetUp() override {
        // Sets up the scene source and the project settings from the fixtures. It also points the
        // content root at them, which is why the root is set again at the end of this method.
        ScenesTest::SetUp();
        RegisterRenderComponents();
        namespace fs = std::filesystem;
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "maps");
        fs::create_directories(dir / "art");
        fs::copy_file(kFixtures / "content/project.json", dir / "project.json");
        fs::copy(kFixtures / "content/templates", dir / "templates", fs::copy_options::recursive);
        fs::copy_file(std::filesystem::path(BRAMBLE_SOURCE_DIR) / "content/art/ground_top.png",
                      dir / "art/ground_top.png");
        for (const char* name : {"a", "b", "c"}) Write("maps/" + std::string(name) + ".json", LevelMap(name));
        // Three maps, each waiting for its turn, and one played at once; the scene's own "set"
        // comes after the map's properties.
        nlohmann::json maps = nlohmann::json::array();
        for (const char* name : {"A", "B", "C"}) {
            // The object keeps the capital and the map file is lower case: 'B' - 'A' + 'a' gives
            // 'b', so object "B" uses maps/b.json.
            std::string lower(1, static_cast<char>(name[0] - 'A' + 'a'));
            maps.push_back({{"name", name},
                            {"map", lower},
                            {"active", false},
                            {"components", {{{"type", "Probe"}, {"label", name}}}},
                            {"set",
                             {{"Probe", {{"speed", 3}, {"label", std::string(name) + " by the scene"}}}}}});
        }
        // Has no "active": false, so it is built during the load, and its "set" leaves the label
        // alone. The label therefore ends as the map's "b by the map", while B, which sets one,
        // ends as "B by the scene".
        maps.push_back({{"name", "Played"},
                        {"map", "b"},
                        {"components", {{{"type", "Probe"}, {"label", "Played"}}}},
                        {"set", {{"Probe", {{"speed", 3}}}}}});
        Write("scenes/Levels.json", {{"objects", {{{"name", "Maps"}, {"children", maps}}}}});
        Assets::SetContentRoot(dir);
    }
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before the next load reads it.
    void Write(const std::string& file, const nlohmann::json& j) { std::ofstream(dir / file) << j.dump(1); }
    // Looks the object up anew on each call, which matters after a reload: references taken from
    // the scene before it no longer point at living objects.
    GameObject& Map(const std::string& name) {
        GameObject* o = engine.ActiveScene().FindPath("Maps/" + name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    size_t Count(const std::string& event) const {
        return static_cast<size_t>(std::count(gProbeEvents.begin(), gProbeEvents.end(), event));
    }

    // Must stay declared above dir, which is initialised from it; members are initialised in the
    // order of their declaration.
    TempFolder temp{"bramble-maps"};
    std::filesystem::path dir = temp.folder;
};

TEST_F(LevelMapsTest, AMapWaitingForItsTurnIsBuiltWhenFirstActivatedAsItWouldHaveBeenAtLoad) {
    // The counter is not reset between tests, so only the difference from this value means
    // anything.
    const int before = TiledMap::Conversions();
    ASSERT_TRUE(engine.LoadScene("Levels")) << engine.FatalError();
    // Waiting maps are converted at load as well; what is put off until activation is making their
    // objects.
    EXPECT_EQ(TiledMap::Conversions() - before, 3);  // a, b, c: b once for two objects
    for (const char* name : {"A", "B", "C"}) {
        EXPECT_EQ(Map(name).transform().ChildCount(), 0) << name;
        EXPECT_TRUE(Map(name).HasPendingBuild()) << name;
    }
    GameObject& played = Map("Played");
    // One child for each layer of the map, Ground and Things.
    ASSERT_EQ(played.transform().ChildCount(), 2);
    EXPECT_EQ(Count("b marker.Awake"), 1u);  // the played map's own marker only
    EXPECT_EQ(Count("a marker.Awake") + Count("c marker.Awake"), 0u);

    GameObject& b = Map("B");
    b.SetActive(true);
    EXPECT_FALSE(b.HasPendingBuild());
    // The two maps come from the same file, so only the name on the first line may differ: the
    // part of "Played: Probe" after the colon is kept and "B:" is put in front of it.
    EXPECT_EQ(Shape(b), [&] {
        auto s = Shape(played);
        s[0] = "B:" + s[0].substr(s[0].find(':') + 1);
        return s;
    }());
    auto* probe = b.GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    Transform* marker = b.transform().Find("Things/Marker");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(probe->target.get(), &marker->gameObject());  // its own marker, not the played copy's
    EXPECT_EQ(played.GetComponent<Probe>()->label, "b by the map");
    EXPECT_EQ(probe->label, "B by the scene");  // the scene's "set" still comes last
    EXPECT_EQ(probe->speed, 3);
    // One from Played at load and one from B just now, inside SetActive, with no frame in between.
    EXPECT_EQ(Count("b marker.Awake"), 2u);  // woken with its map
    EXPECT_TRUE(Map("A").HasPendingBuild());
    EXPECT_TRUE(Map("C").HasPendingBuild());
    EXPECT_EQ(Map("C").transform().ChildCount(), 0);

    // Playing again (the scene read and built anew) converts nothing; a changed map is read again.
    engine.Tick(1.0f / 60);
    ASSERT_TRUE(engine.LoadScene("Levels")) << engine.FatalError();
    // The scene's objects are new and B waits again, but the converted maps were kept from the
    // first load, so the count stays at 3.
    EXPECT_EQ(TiledMap::Conversions() - before, 3);
    EXPECT_TRUE(Map("B").HasPendingBuild());
    Write("maps/c.json", LevelMap("c, changed"));
    ASSERT_TRUE(engine.LoadScene("Levels")) << engine.FatalError();
    // Only the rewritten c is converted again; a and b, whose files did not change, add nothing.
    EXPECT_EQ(TiledMap::Conversions() - before, 4);
    Map("C").SetActive(true);
    Transform* changed = Map("C").transform().Find("Things/Marker");
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->gameObject().GetComponent<Probe>()->label, "c, changed marker");
}

TEST_F(LevelMapsTest, AReferenceThatDoesNotResolveStopsTheGameWhenTheMapIsPlayed) {
    // The map's only named object is the marker, so "./Things/Nowhere" leads to nothing once the
    // map is built.
    Write("maps/broken.json", LevelMap("broken", "./Things/Nowhere"));
    Write("scenes/Waiting.json",
          {{"objects",
            {{{"name", "Maps"},
              {"children",
               {{{"name", "Broken"}, {"map", "broken"}, {"active", false},
                 {"components", {{{"type", "Probe"}, {"label", "Broken"}}}}}}}}}}});
    Log::BeginCapture();
    ASSERT_TRUE(engine.LoadScene("Waiting")) << engine.FatalError();
    // The bad reference goes unnoticed at load because the objects it would be resolved among have
    // not been made.
    EXPECT_EQ(engine.FatalError(), "");
    Map("Broken").SetActive(true);
    Log::EndCapture();
    const std::string& error = engine.FatalError();
    // The message names the object that holds the Probe by its scene path, then the field,
    // although the value came from the map file.
    EXPECT_NE(error.find("Maps/Broken, Probe.target"), std::string::npos) << error;
    EXPECT_NE(error.find("./Things/Nowhere"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
