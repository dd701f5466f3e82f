// The level scene holds every level map of the stage; only the one the player plays is built,
// when the level starts, and it is built whole (its finish, coin sets and pickups in place).
#include "engine/core/game_object.h"
#include "game/level/character_controller_script.h"
#include "game/level/map_script.h"
#include "game/state/game_manager.h"
#include "menu_fixture.h"

namespace game::testing {
namespace {

class LevelMapsInSceneTest : public MenuTest {
  protected:
    // Opens the level scene for level `n` (from 0) of the first stage and lets it start.
    void Play(int n) {
        GameManager::selectedStage = 0;
        GameManager::selectedLevel = n;
        Open("4. Vizar Ezev Level Scene");
        Run(1);
    }
    std::vector<engine::GameObject*> Maps() {
        std::vector<engine::GameObject*> out;
        for (auto* t : At("/Level Maps").transform().Children()) out.push_back(&t->gameObject());
        return out;
    }
};

TEST_F(LevelMapsInSceneTest, OnlyTheMapOfThePlayedLevelIsBuiltAndAReplayBuildsItAgain) {
    engine::Prefs::SetInt("ShowTutorial", 1);
    for (int played : {1, 0, 1}) {
        Play(played);
        auto maps = Maps();
        ASSERT_GE(maps.size(), 2u);
        for (int i = 0; i < static_cast<int>(maps.size()); ++i) {
            engine::GameObject& map = *maps[static_cast<size_t>(i)];
            if (i != played) {
                EXPECT_FALSE(map.activeSelf()) << map.name;
                EXPECT_TRUE(map.HasPendingBuild()) << map.name;
                EXPECT_EQ(map.transform().ChildCount(), 0) << map.name;
                continue;
            }
            EXPECT_TRUE(map.activeInHierarchy()) << map.name;
            EXPECT_FALSE(map.HasPendingBuild()) << map.name;
            EXPECT_NE(map.transform().Find("EndingStrip"), nullptr) << map.name;
            auto* script = map.GetComponent<MapScript>();
            ASSERT_NE(script, nullptr);
            ASSERT_FALSE(script->coinSet.empty());
            for (auto& set : script->coinSet) {
                ASSERT_TRUE(set) << map.name;  // resolved against the map's own objects
                EXPECT_EQ(set->transform().Parent(), &map.transform());
            }
        }
        // The run has its finish line: the controller found the strip of the built map.
        auto& controller = Get<CharacterControllerScript>("/Main Camera");
        EXPECT_GT(controller.finishPosition.x, 10) << "level " << played;
    }
}

}  // namespace
}  // namespace game::testing
