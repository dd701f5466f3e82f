/*
 * Swaps the tutorial's page picture and, on the last page, its buttons, skipping any reference
 * that is empty.
 */
#include "game/level/tutorial_panel.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/ui/image.h"

namespace game {

BRAMBLE_COMPONENT(TutorialPanel) {
    r.Field("page", &TutorialPanel::page)
        .Field("nextButton", &TutorialPanel::nextButton)
        .Field("finishButton", &TutorialPanel::finishButton);
}

void TutorialPanel::ShowPage(const std::shared_ptr<engine::Sprite>& sprite, bool last) {
    if (auto* image = page.get()) image->sprite = sprite;
    // The button swap is one-way: a later call with last false leaves Finish shown and Next
    // hidden.
    if (!last) return;
    if (auto* next = nextButton.get()) next->SetActive(false);
    if (auto* finish = finishButton.get()) finish->SetActive(true);
}

}  // namespace game
