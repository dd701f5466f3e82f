#include "game/register_game.h"

#include "engine/core/registry.h"
#include "game/level/register_level.h"
#include "game/menus/main_selection_script.h"
#include "game/state/file_save_and_load.h"
#include "game/state/game_manager.h"
#include "game/state/sound_manager.h"

namespace game {

void RegisterGameComponents() {
    BRAMBLE_REGISTER(GameManager);
    BRAMBLE_REGISTER(SoundManager);
    BRAMBLE_REGISTER(FileSaveAndLoad);
    BRAMBLE_REGISTER(MainSelectionScript);
    RegisterLevelComponents();
}

std::string PrepareLevelFromCommandLine(const std::string& level) {
    auto dash = level.find('-');
    int stage = std::stoi(level.substr(0, dash)) - 1;
    int number = std::stoi(level.substr(dash + 1)) - 1;
    GameManager::selectedStage = stage;
    GameManager::selectedLevel = number;
    GameManager::currentlevelNum = number;
    return "4. Vizar Ezev Level Scene";
}

}  // namespace game
