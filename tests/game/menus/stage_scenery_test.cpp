// The level scene's backdrop follows the stage: Hills under a sky with clouds, Honey Cave in the
// dark of the cave; and the cave tile set stands in for the Hills one tile for tile.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>

#include "engine/content/tiled_map.h"
#include "engine/fx/parallax_layer.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/level/cloud_animation.h"
#include "game/level/stage_scenery.h"
#include "game/menus/scene_numbers.h"
#include "game/state/game_manager.h"
#include "menu_fixture.h"

namespace game::testing {
namespace {

class StageSceneryTest : public MenuTest {
  protected:
    /// Starts level `level` ("S-L") the way the command line does, and runs `seconds`.
    void Play(const std::string& level, float seconds) {
        engine::Prefs::SetInt("ShowTutorial", 1);
        Open(PrepareLevelFromCommandLine(level));
        Run(seconds);
    }
    /// Whether the level's background layer `layer` is on show and scrolling.
    bool Shows(const std::string& layer) {
        auto* p = At("/Scenery/" + layer).GetComponent<engine::ParallaxLayer>();
        const auto& on = engine::ParallaxLayer::Enabled();
        return At("/Scenery/" + layer).activeInHierarchy() && std::find(on.begin(), on.end(), p) != on.end();
    }
    bool SameColour(const engine::Color& a, const engine::Color& b) {
        return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f;
    }
    const engine::Color sky{0x8f / 255.0f, 0xd3 / 255.0f, 1, 1};  // the scenes' #8fd3ff and #1a1222
    const engine::Color cave{0x1a / 255.0f, 0x12 / 255.0f, 0x22 / 255.0f, 1};
};

TEST_F(StageSceneryTest, EachStagePlaysInFrontOfItsOwnBackdrop) {
    struct Case {
        const char* level;
        bool hills;
        const char* back;
        engine::Color clear;
        bool clouds;
    };
    const Case cases[] = {{"1-1", true, "bg_sky", sky, true},
                          {"1-2", true, "bg_sky_noon", sky, true},
                          {"2-1", false, "cave_bg_back", cave, false},
                          {"2-2", false, "cave_bg_back_amber", cave, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Long enough for several clouds where the stage has them (one every 2.5 to 4.5 s).
        Play(c.level, 10);
        EXPECT_EQ(Shows("Hills Far"), c.hills);
        EXPECT_EQ(Shows("Hills Near"), c.hills);
        EXPECT_EQ(Shows("Cave Far"), !c.hills);
        EXPECT_EQ(Shows("Cave Near"), !c.hills);
        EXPECT_EQ(Get<engine::SpriteRenderer>("/Main Camera/Sky").sprite->name, c.back);
        EXPECT_TRUE(SameColour(Get<engine::Camera>("/Main Camera").backgroundColor, c.clear));
        EXPECT_EQ(Get<CloudAnimation>("/Main Camera").clouds.empty(), !c.clouds);
        engine->UnloadAll();
    }
}

TEST_F(StageSceneryTest, TheLevelSelectionShowsTheChosenStagesBackdrop) {
    for (int stage : {0, 1}) {
        SCOPED_TRACE(stage);
        PrepareLevelFromCommandLine(std::to_string(stage + 1) + "-1");
        Open(std::string(kSceneNames[kLevelSelectionScene]));
        engine->Tick(1.0f / 60);
        bool hills = stage == 0;
        for (const char* layer : {"/Hills Far", "/Hills Near"})
            EXPECT_EQ(At(layer).activeInHierarchy(), hills);
        for (const char* layer : {"/Cave Far", "/Cave Near"})
            EXPECT_EQ(At(layer).activeInHierarchy(), !hills);
        EXPECT_EQ(Get<engine::SpriteRenderer>("/Sky").sprite->name, hills ? "bg_sky" : "cave_bg_back");
        EXPECT_TRUE(SameColour(Get<engine::Camera>("/Main Camera").backgroundColor, hills ? sky : cave));
        engine->UnloadAll();
    }
}

TEST_F(StageSceneryTest, AStageWithoutALookOfItsOwnGetsTheFirstStagesAndSwitchingBackRestoresIt) {
    Play("2-1", 0.1f);
    auto& scenery = Get<StageScenery>("/Scenery");
    ASSERT_EQ(scenery.shown(), 1);
    const int stages[] = {7, -1, 1, 0};
    const int expected[] = {0, 0, 1, 0};
    for (size_t i = 0; i < std::size(stages); ++i) {
        scenery.Show(stages[i]);
        Run(0.05f);
        EXPECT_EQ(scenery.shown(), expected[i]) << stages[i];
        EXPECT_EQ(Shows("Hills Far"), expected[i] == 0) << stages[i];
        EXPECT_EQ(Shows("Cave Near"), expected[i] == 1) << stages[i];
        EXPECT_EQ(Get<CloudAnimation>("/Main Camera").enabled(), expected[i] == 0) << stages[i];
    }
}

// What the backdrop shows: the back picture and its tint, and for each background layer
// whether it is on and the picture and tint of each of its strips.
std::string Backdrop(MenuTest& test) {
    auto describe = [](const engine::SpriteRenderer& r) {
        char tint[40];
        std::snprintf(tint, sizeof tint, " %.3f,%.3f,%.3f", r.color.r, r.color.g, r.color.b);
        return (r.sprite ? r.sprite->name : std::string("(none)")) + tint;
    };
    std::string out = describe(test.Get<engine::SpriteRenderer>("/Main Camera/Sky"));
    for (const char* layer : {"Hills Far", "Hills Near", "Cave Far", "Cave Near"}) {
        engine::GameObject& object = test.At(std::string("/Scenery/") + layer);
        out += std::string(" | ") + layer + (object.activeInHierarchy() ? " on:" : " off:");
        for (auto* r : object.GetComponentsInChildren<engine::SpriteRenderer>(true))
            out += " " + describe(*r);
    }
    return out;
}

// Each level of a stage has its own sky, layers or tints within the stage's style, and every
// picture it names exists; the first level of each stage keeps the stage's own pictures.
TEST_F(StageSceneryTest, EveryLevelHasABackdropOfItsOwn) {
    std::map<std::string, std::string> seen;  // backdrop -> the level that showed it
    for (int stage = 1; stage <= 2; ++stage)
        for (int level = 1; level <= 10; ++level) {
            const std::string name = std::to_string(stage) + "-" + std::to_string(level);
            SCOPED_TRACE(name);
            Play(name, 0.05f);
            const std::string backdrop = Backdrop(*this);
            EXPECT_EQ(backdrop.find("(none)"), std::string::npos) << backdrop;
            auto [at, fresh] = seen.emplace(backdrop, name);
            EXPECT_TRUE(fresh) << "looks like " << at->second << ": " << backdrop;
            const std::string stageBack =
                stage == 1 ? "bg_sky 1.000,1.000,1.000" : "cave_bg_back 1.000,1.000,1.000";
            EXPECT_EQ(backdrop.starts_with(stageBack + " |"), level == 1) << backdrop;
            engine->UnloadAll();
        }
    EXPECT_EQ(seen.size(), 20u);
}

// The next level and a replay start in the level scene with the level number already set; the
// backdrop is that level's, not the selection's.
TEST_F(StageSceneryTest, TheNextLevelAndAReplayShowTheLevelTheyStart) {
    Play("1-4", 0.05f);
    const std::string fourth = Backdrop(*this);
    engine->UnloadAll();
    Play("1-3", 0.05f);
    const std::string third = Backdrop(*this);
    ASSERT_NE(third, fourth);
    engine->UnloadAll();

    GameManager::nextButtonPressed = true;  // as the results' next button leaves it after 1-3
    GameManager::currentlevelNum = 3;
    Open(std::string(kSceneNames[kLevelScene]));
    Run(0.05f);
    EXPECT_EQ(Backdrop(*this), fourth);
    engine->UnloadAll();

    GameManager::replayButtonPressed = true;  // a replay of 1-4, the selection still on 1-3
    GameManager::currentlevelNum = 3;
    GameManager::selectedLevel = 2;
    Open(std::string(kSceneNames[kLevelScene]));
    Run(0.05f);
    EXPECT_EQ(Backdrop(*this), fourth);
}

// Switching looks puts back what a level changed: the stage's own pictures, untinted.
TEST_F(StageSceneryTest, ALevelsLookIsUndoneByTheNextShow) {
    Play("1-1", 0.05f);
    const std::string first = Backdrop(*this);
    auto& scenery = Get<StageScenery>("/Scenery");
    scenery.Show(0, 9);
    EXPECT_NE(Backdrop(*this), first);
    scenery.Show(1, 4);
    scenery.Show(0, 0);
    EXPECT_EQ(Backdrop(*this), first);
    scenery.Show(0, 9);
    scenery.Show(0, 99);  // a level without a look of its own
    EXPECT_EQ(Backdrop(*this), first);
}

// A map made for Hills, pointed at the cave tile set instead, keeps every tile and box where it
// was and shows the cave picture of the same piece. (Scenery pictures differ between the sets,
// so the Scenery layer is left out of both.)
TEST_F(StageSceneryTest, TheCaveTileSetMatchesTheHillsOneTileForTile) {
    const std::filesystem::path maps = BRAMBLE_SOURCE_DIR "/content/maps";
    nlohmann::json source;
    std::ifstream(maps / "stage1-level2.json") >> source;
    ASSERT_EQ(source["tilesets"].size(), 1u);
    nlohmann::json kept = nlohmann::json::array();
    for (const auto& layer : source["layers"])
        if (layer["name"] != "Scenery") kept.push_back(layer);
    ASSERT_LT(kept.size(), source["layers"].size());
    source["layers"] = kept;
    for (const char* set : {"world.json", "cave.json"}) {
        source["tilesets"][0]["source"] = (maps / set).string();
        std::ofstream(data / set) << source.dump();
    }
    // One object per tile, so each tile's picture is compared with its cave namesake.
    engine::TiledMap hillsMap =
        engine::TiledMap::Convert(data / "world.json", "level", engine::TiledMap::Layout::PerTile);
    engine::TiledMap caveMap =
        engine::TiledMap::Convert(data / "cave.json", "level", engine::TiledMap::Layout::PerTile);

    nlohmann::json tileset;
    std::ifstream(maps / "cave.json") >> tileset;
    std::map<std::string, std::pair<int, int>> sizes;
    for (const auto& t : tileset["tiles"])
        sizes[std::filesystem::path(t["image"].get<std::string>()).stem().string()] = {t["imagewidth"],
                                                                                       t["imageheight"]};

    int tiles = 0;
    std::function<void(const nlohmann::json&, const nlohmann::json&)> compare = [&](const nlohmann::json& h,
                                                                                    const nlohmann::json& c) {
        ASSERT_EQ(h.value("children", nlohmann::json::array()).size(),
                  c.value("children", nlohmann::json::array()).size())
            << h.value("name", "");
        if (h.contains("position")) {
            EXPECT_EQ(h["position"], c["position"]) << h.value("name", "");
        }
        for (size_t i = 0; i < h.value("components", nlohmann::json::array()).size(); ++i) {
            const auto& hc = h["components"][i];
            const auto& cc = c["components"][i];
            if (hc["type"] != "SpriteRenderer" || !hc.contains("sprite")) {
                EXPECT_EQ(hc, cc);
                continue;
            }
            std::string hs = hc["sprite"], cs = cc["sprite"];
            // The lane pieces turn into their cave namesakes.
            bool lane = hs.starts_with("ground_") || hs.starts_with("platform_");
            if (lane) {
                EXPECT_EQ(cs, "cave_" + hs);
                ++tiles;
            }
            // Every picture the cave set names exists at the size the set gives.
            std::string error;
            auto sprite = engine::Assets::Load<engine::Sprite>(cs, error);
            ASSERT_TRUE(sprite) << error;
            ASSERT_TRUE(sizes.count(cs)) << cs;
            EXPECT_EQ(sprite->width, sizes[cs].first) << cs;
            EXPECT_EQ(sprite->height, sizes[cs].second) << cs;
        }
        for (size_t i = 0; i < h.value("children", nlohmann::json::array()).size(); ++i)
            compare(h["children"][i], c["children"][i]);
    };
    compare(hillsMap.description, caveMap.description);
    EXPECT_GT(tiles, 100);  // the map's lanes really went through the comparison
}

}  // namespace
}  // namespace game::testing
