/*
 * Draws the level buttons from saved progress and records the player's choice. Start has the save
 * object load the stage, then UpdateLevel opens the reached buttons and calls OpenLevel for each
 * completed one, which adds that level's stars to the shared total. ReportVisit comes last because
 * it reads the result back from the buttons. ButtonPressed only locks the screen and stores the
 * level number.
 */
#include "game/menus/level_selection_script.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/run_report.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/menus/child_at.h"
#include "game/state/file_save_and_load.h"
#include "game/state/game_manager.h"

namespace game {

namespace {

// An index past the end counts as not found, so a flag list shorter than the button list needs no
// special case.
bool At(const std::vector<bool>& flags, size_t i) {
    return i < flags.size() && flags[i];
}

}  // namespace

void LevelSelectionScript::Start() {
    if (auto* cam = engine::Camera::main()) cam->SetAspect(GameManager::cameraAspect);
    // OpenLevel only ever adds to the total, so it has to be zero before UpdateLevel runs.
    sum = 0;
    auto* save = FileSaveAndLoad::instance.get();
    // Without a save object the buttons stay as the scene has them, and the visit is not reported.
    if (!save) return;
    save->LoadDataOfLevel(GameManager::selectedStage);
    if (save->levelFileLoaded)
        UpdateLevel();
    else
        engine::Log::Info("Level File Not Loaded");
    ReportVisit();
}

void LevelSelectionScript::ReportVisit() {
    // What the player sees, for headless runs' reports: one entry per visit.
    nlohmann::json visit = {{"stage", GameManager::stageName}};
    // A missing button or star group is reported as false, not skipped, so position i in both
    // lists stays level i. The first push_back turns the still empty JSON value into an array.
    for (auto& ref : levelButtons) {
        auto* b = ComponentOf<engine::Button>(ref.get());
        auto* stars = ChildAt(ref.get(), 1);
        visit["open"].push_back(b && b->interactable);
        visit["decorated"].push_back(stars && stars->activeSelf());
    }
    auto* total = ComponentOf<engine::Text>(ChildAt(starPanel.get(), 1));
    visit["total"] = total ? total->text : "";
    nlohmann::json& visits = engine::RunReport::Section("levelSelection");
    if (!visits.is_array()) visits = nlohmann::json::array();
    visits.push_back(std::move(visit));
}

void LevelSelectionScript::UpdateLevel() {
    // The number of completed levels. With n = 3 and ten buttons, levels 0 to 3 open and 0 to 2
    // are decorated; with n = 10 the bound on the button count stops both loops at level 9.
    const int n = engine::Prefs::GetInt(GameManager::stageName);
    const int buttons = static_cast<int>(levelButtons.size());
    // Open the reached levels: the completed ones and the first not yet completed.
    for (int i = 0; i <= n && i < buttons; ++i) {
        auto* button = levelButtons[static_cast<size_t>(i)].get();
        if (!button) continue;
        if (auto* image = button->GetComponent<engine::Image>();
            image && i < static_cast<int>(levelSprite.size()))
            image->sprite = levelSprite[static_cast<size_t>(i)];
        if (auto* b = button->GetComponent<engine::Button>()) b->interactable = true;
    }
    for (int i = 0; i < n && i < buttons; ++i) OpenLevel(i);
    // Written after the loop above, when the total holds the stars of all decorated levels.
    if (auto* text = ComponentOf<engine::Text>(ChildAt(starPanel.get(), 1))) text->text = std::to_string(sum);
}

void LevelSelectionScript::OpenLevel(int i) {
    if (i < 0 || i >= static_cast<int>(levelButtons.size())) return;
    auto* button = levelButtons[static_cast<size_t>(i)].get();
    const auto level = static_cast<size_t>(i);
    engine::GameObject* pots = ChildAt(button, 0);
    engine::GameObject* stars = ChildAt(button, 1);
    const bool found[] = {At(GameManager::isYellowHoneyPotFound, level),
                          At(GameManager::isBlueHoneyPotFound, level),
                          At(GameManager::isRedHoneyPotFound, level)};
    // k is at once the icon's child position, the index in `found` and the index of the sprite, so
    // the yellow, blue, red order must be the same in all three.
    for (int k = 0; k < 3; ++k) {
        auto* icon = ComponentOf<engine::Image>(ChildAt(pots, k));
        if (found[k] && icon && static_cast<size_t>(k) < honeyPotSprite.size())
            icon->sprite = honeyPotSprite[static_cast<size_t>(k)];
    }
    int won = level < GameManager::starsObtainedInEachLevel.size()
                  ? GameManager::starsObtainedInEachLevel[level]
                  : 0;
    // Two stars won change icons 0 and 1 and leave icon 2 as it was. ChildAt gives null past the
    // last icon, so a larger count draws no more stars but still goes into the total in full.
    for (int k = 0; k < won; ++k)
        if (auto* icon = ComponentOf<engine::Image>(ChildAt(stars, k))) icon->sprite = starSprite;
    sum += won;
    if (pots) pots->SetActive(true);
    if (stars) stars->SetActive(true);
}

void LevelSelectionScript::ButtonPressed(int levelNumber) {
    // Locks every level button, the pressed one included, so a second tap cannot replace the
    // choice before the scene changes.
    for (auto& ref : levelButtons)
        if (auto* b = ComponentOf<engine::Button>(ref.get())) b->interactable = false;
    if (auto* b = ComponentOf<engine::Button>(settingButton.get())) b->interactable = false;
    GameManager::selectedLevel = levelNumber;
}

BRAMBLE_COMPONENT(LevelSelectionScript) {
    r.Field("levelButtons", &LevelSelectionScript::levelButtons)
        .Field("levelSprite", &LevelSelectionScript::levelSprite)
        .Field("starPanel", &LevelSelectionScript::starPanel)
        .Field("starSprite", &LevelSelectionScript::starSprite)
        .Field("honeyPotSprite", &LevelSelectionScript::honeyPotSprite)
        .Field("settingButton", &LevelSelectionScript::settingButton)
        .Method("UpdateLevel", &LevelSelectionScript::UpdateLevel)
        .Method("OpenLevel", &LevelSelectionScript::OpenLevel)
        .Method("ButtonPressed", &LevelSelectionScript::ButtonPressed);
}

}  // namespace game
