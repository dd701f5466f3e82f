// The real level scene serves both stages: a level start takes the selected stage's map, time
// allowance, reference score and camera bound, as the level sources give them.
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/fx/virtual_camera.h"
#include "game/level/camera2d_follow.h"
#include "game/level/character_controller_script.h"
#include "menu_fixture.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

/// The "key: value" header of a level source in content/maps/src/.
std::map<std::string, std::string> Header(const fs::path& source) {
    std::map<std::string, std::string> out;
    std::ifstream in(source);
    for (std::string line; std::getline(in, line) && line != "---";) {
        line = line.substr(0, line.find('#'));
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        auto trim = [](std::string s) {
            s.erase(0, s.find_first_not_of(' '));
            s.erase(s.find_last_not_of(' ') + 1);
            return s;
        };
        out[trim(line.substr(0, colon))] = trim(line.substr(colon + 1));
    }
    return out;
}

class LevelSceneStagesTest : public MenuTest {};

TEST_F(LevelSceneStagesTest, EachHillsLevelStartsItsOwnMapWithItsSourcesValues) {
    const fs::path src = fs::path(BRAMBLE_SOURCE_DIR) / "content/maps/src";
    int levels = 0;
    for (int level = 1;; ++level) {
        const fs::path source = src / ("stage1-level" + std::to_string(level) + ".txt");
        if (!fs::exists(source)) break;
        SCOPED_TRACE(source.filename().string());
        ++levels;
        auto header = Header(source);
        nlohmann::json map = nlohmann::json::parse(
            std::ifstream(fs::path(BRAMBLE_SOURCE_DIR) / "content/maps" / source.stem().concat(".json")));
        const float maxX =
            header.count("cameraMaxX") ? std::stof(header["cameraMaxX"]) : map["width"].get<float>() - 8.854f;
        engine::Prefs::SetInt("ShowTutorial", 1);
        GameManager::selectedStage = 0;
        GameManager::selectedLevel = level - 1;
        Open("4. Vizar Ezev Level Scene");
        Run(0.1f);
        auto& controller = Get<CharacterControllerScript>("/Main Camera");
        for (auto* child : At("/Level Maps").transform().Children())
            EXPECT_EQ(child->gameObject().activeSelf(),
                      child->gameObject().name == "Stage1 Level" + std::to_string(level))
                << child->gameObject().name;
        EXPECT_NEAR(controller.currentTime, std::stof(header["timer"]), 0.2f);
        EXPECT_EQ(controller.totalScore, std::stoi(header["score"]));
        EXPECT_NEAR(Get<Camera2DFollow>("/Main Camera").maxX, maxX, 1e-3f);
        // The virtual camera, which moves the view, takes the bound: the view ends where the map does.
        const auto& vcam = Get<engine::VirtualCamera>("/CM vcam");
        EXPECT_TRUE(vcam.boundFollow);
        EXPECT_NEAR(vcam.followMax.x, maxX, 1e-3f);
        EXPECT_NEAR(vcam.confineMax.x, map["width"].get<float>(), 1e-2f);
    }
    EXPECT_GE(levels, 4);  // 1-1 to 1-4 have sources
}

TEST_F(LevelSceneStagesTest, AHoneyCaveLevelNeverStartsAHillsMap) {
    // Honey Cave has no maps of its own in the scene yet: its level start activates none,
    // rather than the Hills map of the same number.
    engine::Prefs::SetInt("ShowTutorial", 1);
    GameManager::selectedStage = 1;
    GameManager::selectedLevel = 0;
    Open("4. Vizar Ezev Level Scene");
    Run(0.1f);
    for (auto* child : At("/Level Maps").transform().Children()) {
        const std::string& name = child->gameObject().name;
        EXPECT_EQ(child->gameObject().activeSelf(), name == "Stage2 Level1") << name;
    }
}

}  // namespace
}  // namespace game::testing
