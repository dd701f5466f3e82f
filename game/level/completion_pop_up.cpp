/*
 * Puts a completed run's numbers into the popup's labels and switches the popup and its result
 * buttons on or off. Nothing here animates or adds up: the caller passes finished values to
 * SetResults, calls Show to make the object active, and later turns on the buttons. ShowTotal
 * rewrites the total alone, leaving the run's own figures as they were.
 */
#include "game/level/completion_pop_up.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/fx/particle_system.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/level/experience_bar.h"

namespace game {

BRAMBLE_COMPONENT(CompletionPopUp) {
    using C = CompletionPopUp;
    r.Field("scoreText", &C::scoreText)
        .Field("coinsText", &C::coinsText)
        .Field("totalText", &C::totalText)
        .Field("stageText", &C::stageText)
        .Field("levelText", &C::levelText)
        .Field("experienceBar", &C::experienceBar)
        .Field("experienceBarShownY", &C::experienceBarShownY)
        .Field("starGroup", &C::starGroup)
        .Field("stars", &C::stars)
        .Field("banner", &C::banner)
        .Field("badge", &C::badge)
        .Field("assistedBadge", &C::assistedBadge)
        .Field("badgePS", &C::badgePS)
        .Field("buttons", &C::buttons);
}

namespace {

// An unset label is skipped, so a popup laid out without one of the texts still fills the others.
void Write(engine::Ref<engine::Text>& text, const std::string& value) {
    if (auto* t = text.get()) t->text = value;
}

}  // namespace

void CompletionPopUp::SetResults(int stageNumber, int levelNumber, int score, int coins, int totalCoins) {
    Write(stageText, "STAGE " + std::to_string(stageNumber));
    Write(levelText, "Level " + std::to_string(levelNumber));
    Write(scoreText, std::to_string(score));
    Write(coinsText, std::to_string(coins));
    Write(totalText, std::to_string(totalCoins));
}

void CompletionPopUp::ShowTotal(int totalCoins) {
    Write(totalText, std::to_string(totalCoins));
}

void CompletionPopUp::Show() {
    gameObject().SetActive(true);
}

void CompletionPopUp::ShowAssisted(bool assisted) {
    if (auto* b = assistedBadge.get()) b->SetActive(assisted);
}

void CompletionPopUp::SetButtonsInteractable(bool on) {
    for (auto& button : buttons)
        if (auto* b = button.get()) b->interactable = on;
}

// An empty list or an unset button gives false, so true means there is really something to press.
// With three entries of which one is unset, this stays false even after
// SetButtonsInteractable(true), which skips that entry.
bool CompletionPopUp::ButtonsInteractable() const {
    if (buttons.empty()) return false;
    for (const auto& button : buttons)
        if (!button || !button->interactable) return false;
    return true;
}

}  // namespace game
