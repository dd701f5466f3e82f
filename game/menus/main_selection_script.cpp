/*
 * Runs the stage selection screen between the save file and the level screens: per-stage values
 * come in through GameManager, are drawn on the stage buttons, and the player's choice goes back
 * into GameManager. Start drives the visit; when a save file was loaded it draws and then reports,
 * otherwise it opens stage 0, saves and only reports. ButtonPressed comes later, from a stage
 * button. A stage is the same index in stages, stageSprite and GameManager's per-stage lists, so
 * their orders must agree.
 */
#include "game/menus/main_selection_script.h"

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/core/registry.h"
#include "engine/core/run_report.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/menus/child_at.h"
#include "game/state/file_save_and_load.h"
#include "game/state/game_manager.h"

namespace game {

void MainSelectionScript::Start() {
    // Set before the save object is looked up, so the camera gets its aspect even when there is
    // none; in that case nothing is loaded, drawn or reported.
    if (auto* cam = engine::Camera::main()) cam->SetAspect(GameManager::cameraAspect);
    sum = 0;
    auto* save = FileSaveAndLoad::instance.get();
    if (!save) return;
    save->LoadDataOfStage();
    // Decided from the load itself: a failed write of "FileLoaded" must not pass for a first run
    // and have the first save replace the file just read.
    if (save->stageFileLoaded) {
        // Drawing comes first because ReportVisit reads the locks and texts back from the screen
        // objects.
        UpdateLevel();
        ReportVisit(true);
        return;
    }
    // First run: no save file yet. Open stage 0 and write the first file; the buttons keep their
    // editor look until the next visit.
    GameManager::isStageActive[0] = true;
    GameManager::totalNumberOfHoneyPots[0] = 0;
    GameManager::totalNumberOfLevelsUnlockedOfEachStage[0] = 1;
    save->SaveDataOfObject(0);
    ReportVisit(false);
}

// Takes its values from the widgets rather than from GameManager. A null button counts as closed
// with an empty star text, while a button without a lock object counts as open.
void MainSelectionScript::ReportVisit(bool fileFound) {
    // What the player sees, for headless runs' reports: one entry per visit.
    nlohmann::json visit = {{"saveFileFound", fileFound}};
    for (auto& ref : stages) {
        auto* button = ref.get();
        auto* lock = ChildAt(button, 2);
        auto* stars = ComponentOf<engine::Text>(ChildAt(ChildAt(button, 0), 2));
        // The first push_back turns the key's null value into an array, so with no stages the
        // "open" and "stars" keys are absent.
        visit["open"].push_back(button && !(lock && lock->activeSelf()));
        visit["stars"].push_back(stars ? stars->text : "");
    }
    auto* total = ComponentOf<engine::Text>(ChildAt(totalNumberOfStarsPanel.get(), 1));
    visit["total"] = total ? total->text : "";
    nlohmann::json& visits = engine::RunReport::Section("stageSelection");
    if (!visits.is_array()) visits = nlohmann::json::array();
    visits.push_back(std::move(visit));
}

// Adds onto sum, which Start has set to 0 beforehand. Closed stages, and those past the end of
// isStageActive, keep their editor look and add nothing.
void MainSelectionScript::UpdateLevel() {
    for (size_t s = 0; s < stages.size(); ++s) {
        auto* button = stages[s].get();
        if (!button || s >= GameManager::isStageActive.size() || !GameManager::isStageActive[s]) continue;
        if (auto* image = button->GetComponent<engine::Image>(); image && s < stageSprite.size())
            image->sprite = stageSprite[s];
        if (auto* lock = ChildAt(button, 2)) lock->SetActive(false);
        // With 12 stars and a maximumStarsInStage of "45" the text reads "12/45".
        int stars = GameManager::totalNumberOfStars[s];
        if (auto* text = ComponentOf<engine::Text>(ChildAt(ChildAt(button, 0), 2)))
            text->text = std::to_string(stars) + "/" + maximumStarsInStage;
        sum += stars;
    }
    if (auto* text = ComponentOf<engine::Text>(ChildAt(totalNumberOfStarsPanel.get(), 1)))
        text->text = "Total " + std::to_string(sum);
}

// Locks every stage button before checking the number, so a second press cannot change the choice.
// A number out of range returns with the earlier selection still in GameManager.
void MainSelectionScript::ButtonPressed(int stageNumber) {
    for (auto& ref : stages) {
        auto* button = ref.get();
        if (!button) continue;
        if (auto* b = button->GetComponent<engine::Button>()) b->interactable = false;
        // The animator is stopped before the scale is put back to 1, so a button caught in
        // mid-animation ends at its normal size.
        if (auto* a = button->GetComponent<engine::Animator>()) a->SetEnabled(false);
        button->transform().SetLocalScale({1, 1, 1});
    }
    if (auto* o = settingButton.get())
        if (auto* b = o->GetComponent<engine::Button>()) b->interactable = false;
    if (stageNumber < 0 || stageNumber >= static_cast<int>(stages.size())) return;
    GameManager::selectedStage = stageNumber;
    auto* chosen = stages[static_cast<size_t>(stageNumber)].get();
    GameManager::stageName = chosen ? chosen->name : std::string();
    // A button named "Forest" at index 2 gives "Forest2".
    GameManager::stage = GameManager::stageName + std::to_string(stageNumber);
}

BRAMBLE_COMPONENT(MainSelectionScript) {
    r.Field("stages", &MainSelectionScript::stages)
        .Field("stageSprite", &MainSelectionScript::stageSprite)
        .Field("totalNumberOfStarsPanel", &MainSelectionScript::totalNumberOfStarsPanel)
        .Field("maximumStarsInStage", &MainSelectionScript::maximumStarsInStage)
        .Field("maximumHoneyPotsInStage", &MainSelectionScript::maximumHoneyPotsInStage)
        .Field("loadingScene", &MainSelectionScript::loadingScene)
        .Field("loadingText", &MainSelectionScript::loadingText)
        .Field("loadingAdText", &MainSelectionScript::loadingAdText)
        .Field("loadingBar", &MainSelectionScript::loadingBar)
        .Field("settingButton", &MainSelectionScript::settingButton)
        .Method("UpdateLevel", &MainSelectionScript::UpdateLevel)
        .Method("ButtonPressed", &MainSelectionScript::ButtonPressed);
}

}  // namespace game
