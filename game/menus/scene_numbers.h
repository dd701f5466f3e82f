#pragma once

#include <array>
#include <string_view>

namespace game {

/// The game's scenes by number, as the app's scene list (content/scenes.json) orders them: the
/// number is what LoadingScene::LoadScene and GoToNextSceneScript::sceneNumber take.
inline constexpr std::array<std::string_view, 4> kSceneNames = {
    "1. Main Menu Scene",
    "2. Main Selection Scene",
    "3. Vizar Ezev Level Scene Selection Scene",
    "4. Vizar Ezev Level Scene",
};
inline constexpr int kMainMenuScene = 0;
inline constexpr int kMainSelectionScene = 1;
inline constexpr int kLevelSelectionScene = 2;
inline constexpr int kLevelScene = 3;
/// The loading screen between two scenes; it has no number of its own.
inline constexpr std::string_view kLoadingSceneName = "LoadingScene";

}  // namespace game
