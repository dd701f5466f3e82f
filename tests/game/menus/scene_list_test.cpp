// The app's scene list gives the four game scenes their numbers, and every scene of it opens
// covered by its fader and clears in 1.25 s.
#include "game/menus/scene_numbers.h"
#include "game/menus/screen_fader.h"
#include "tests/game/menus/menu_fixture.h"

namespace game::testing {
namespace {

using SceneListTest = MenuTest;

TEST_F(SceneListTest, TheFourGameScenesHaveTheirNumbersAndTheLoadingScreenComesAfter) {
    const auto& list = engine->SceneList();
    ASSERT_EQ(list.size(), kSceneNames.size() + 1);
    for (size_t i = 0; i < kSceneNames.size(); ++i) EXPECT_EQ(list[i], kSceneNames[i]) << i;
    EXPECT_EQ(list.back(), kLoadingSceneName);
}

TEST_F(SceneListTest, EverySceneOpensCoveredAndFadesIn) {
    GameManager::stageName = "Hills";
    for (const std::string& name : engine->SceneList()) {
        Open(name);
        engine->Tick(1.0f / 60);
        ScreenFader* fader = ScreenFader::instance.get();
        ASSERT_NE(fader, nullptr) << name;
        EXPECT_EQ(&fader->gameObject().transform(), &At("/ScreenFader").transform()) << name;
        EXPECT_GT(fader->a, 0.95f) << name;
        Run(1.25f);
        EXPECT_EQ(fader->a, 0.0f) << name;
    }
}

}  // namespace
}  // namespace game::testing
