/*
 * Adds play-back buttons to the open levels that have a kept run, storing each level's index in
 * its button so that a later press can choose that level and switch play-back on.
 */
#include "game/menus/watch_best_run.h"

#include "engine/content/content_loader.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/menus/level_selection_script.h"
#include "game/state/game_manager.h"
#include "game/state/kept_runs.h"

namespace game {

BRAMBLE_COMPONENT(WatchBestRuns) {
    r.Field("buttonTemplate", &WatchBestRuns::buttonTemplate)
        .Field("offsetX", &WatchBestRuns::offsetX)
        .Field("offsetY", &WatchBestRuns::offsetY);
}

BRAMBLE_COMPONENT(WatchBestRunButton) {
    r.Field("level", &WatchBestRunButton::level).Method("Pressed", &WatchBestRunButton::Pressed);
}

void WatchBestRuns::LateUpdate() {
    if (placed_) return;
    // Set before the checks below, so there is a single attempt: a missing selection or template
    // is not looked for again on later frames.
    placed_ = true;
    auto* selection = gameObject().GetComponent<LevelSelectionScript>();
    if (!selection || !buttonTemplate) return;
    for (size_t i = 0; i < selection->levelButtons.size(); ++i) {
        engine::GameObject* levelButton = selection->levelButtons[i].get();
        auto* button = levelButton ? levelButton->GetComponent<engine::Button>() : nullptr;
        if (!button || !button->interactable) continue;  // a locked level plays nothing back
        if (!HasKeptRun(LevelName(GameManager::selectedStage, static_cast<int>(i)))) continue;
        // Made as a child of the level button, so the offset set below moves with it.
        engine::GameObject* made =
            engine::Engine::Get().Instantiate(*buttonTemplate, {}, 0, &levelButton->transform());
        if (!made) continue;
        if (auto* rect = made->GetComponent<engine::RectTransform>())
            rect->SetAnchoredPosition({offsetX, offsetY});
        // The list index is the level counted from 0: the third button gets 2.
        if (auto* watch = made->GetComponent<WatchBestRunButton>()) watch->level = static_cast<int>(i);
        ++made_;
    }
}

void WatchBestRunButton::Pressed() {
    // Without a level selection only the level number is recorded; the play-back mark is set
    // either way.
    if (auto* selection = engine::Engine::Get().FindObjectOfType<LevelSelectionScript>())
        selection->ButtonPressed(level);
    else
        GameManager::selectedLevel = level;
    GameManager::watchBestRun = true;
}

}  // namespace game
