#include "game/menus/main_selection_script.h"

#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "game/state/file_save_and_load.h"
#include "game/state/game_manager.h"

namespace game {

void MainSelectionScript::Start() {
    if (auto* cam = engine::Camera::main()) cam->SetAspect(GameManager::cameraAspect);
    sum = 0;
    auto* save = FileSaveAndLoad::instance.get();
    if (!save) return;
    save->LoadDataOfStage();
    // Decided from the load itself: a failed write of "FileLoaded" must not pass for a first run
    // and have the first save replace the file just read.
    if (save->stageFileLoaded) return;  // the buttons are drawn from the loaded values
    // First run: no save file yet. Open stage 0 and write the first file.
    GameManager::isStageActive[0] = true;
    GameManager::totalNumberOfHoneyPots[0] = 0;
    GameManager::totalNumberOfLevelsUnlockedOfEachStage[0] = 1;
    save->SaveDataOfObject(0);
}

BRAMBLE_COMPONENT(MainSelectionScript) {
    r.Field("stages", &MainSelectionScript::stages)
        .Field("stageSprite", &MainSelectionScript::stageSprite)
        .Field("totalNumberOfStarsPanel", &MainSelectionScript::totalNumberOfStarsPanel)
        .Field("maximumStarsInStage", &MainSelectionScript::maximumStarsInStage);
}

}  // namespace game
