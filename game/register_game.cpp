#include "game/register_game.h"

#include <algorithm>
#include <charconv>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "game/ads/register_ads.h"
#include "game/level/register_level.h"
#include "game/menus/register_menus.h"
#include "game/state/file_save_and_load.h"
#include "game/state/game_manager.h"
#include "game/state/sound_manager.h"

namespace game {

void RegisterGameComponents() {
    BRAMBLE_REGISTER(GameManager);
    BRAMBLE_REGISTER(SoundManager);
    BRAMBLE_REGISTER(FileSaveAndLoad);
    RegisterLevelComponents();
    RegisterAdsComponents();
    RegisterMenuComponents();
}

namespace {

// What the stage selection does for stage `stage` (0-based): load the stage values (the first run
// opens stage 0 and writes the first save file), then record the chosen stage under its button's
// name.
void ChooseStage(FileSaveAndLoad& save, int stage) {
    save.LoadDataOfStage();
    if (!save.stageFileLoaded) {
        GameManager::isStageActive[0] = true;
        GameManager::totalNumberOfHoneyPots[0] = 0;
        GameManager::totalNumberOfLevelsUnlockedOfEachStage[0] = 1;
        save.SaveDataOfObject(0);
    }
    // The names of the stage buttons of "2. Main Selection Scene": they are the stage keys.
    static const char* const kStageButtons[] = {"Hills", "Honey Cave"};
    GameManager::selectedStage = stage;
    GameManager::stageName = kStageButtons[stage];
    GameManager::stage = GameManager::stageName + std::to_string(stage);
}

}  // namespace

std::string PrepareLevelFromCommandLine(const std::string& level) {
    // "S-L", 1-based; anything else names no level (callers check first, this keeps it so).
    auto dash = level.find('-');
    int stage = 0, number = 0;
    const char* end = level.data() + level.size();
    auto [stageEnd, stageError] =
        std::from_chars(level.data(), level.data() + std::min(dash, level.size()), stage);
    auto [numberEnd, numberError] = dash == std::string::npos
                                        ? std::from_chars_result{end, std::errc::invalid_argument}
                                        : std::from_chars(level.data() + dash + 1, end, number);
    --stage;
    --number;
    if (stageError != std::errc() || numberError != std::errc() || stageEnd != level.data() + dash ||
        numberEnd != end || stage < 0 || stage >= GameManager::totalNumberOfStages || number < 0 ||
        number >= GameManager::totalNumberOfLevels || stage >= 2) {
        engine::Log::Error("there is no level \"" + level + "\" (a stage of 1-2 and a level of 1-10)");
        return {};
    }
    FileSaveAndLoad save;
    ChooseStage(save, stage);
    // What the level selection does: load the stage's level values, record the level.
    save.LoadDataOfLevel(stage);
    GameManager::selectedLevel = number;
    return "4. Vizar Ezev Level Scene";
}

void PrepareSceneFromCommandLine(const std::string& scene) {
    // A screen past the stage selection, opened straight away, finds the first stage chosen, as
    // a player who pressed it would; the others need nothing.
    if (scene != "3. Vizar Ezev Level Scene Selection Scene" && scene != "4. Vizar Ezev Level Scene") return;
    FileSaveAndLoad save;
    ChooseStage(save, 0);
    if (scene == "4. Vizar Ezev Level Scene") save.LoadDataOfLevel(0);
}

}  // namespace game
