/*
 * Fills the failed run's labels and switches the popup and its buttons on or off. SetResults and
 * ShowTotal touch text alone and Show and Hide touch the active flag alone, so the popup can be
 * hidden and shown again without losing its numbers. Labels or buttons that are not set are passed
 * over when written.
 */
#include "game/level/game_over_pop_up.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/level/experience_bar.h"

namespace game {

BRAMBLE_COMPONENT(GameOverPopUp) {
    using C = GameOverPopUp;
    r.Field("coinsText", &C::coinsText)
        .Field("totalText", &C::totalText)
        .Field("stageText", &C::stageText)
        .Field("levelText", &C::levelText)
        .Field("experienceBar", &C::experienceBar)
        .Field("buttons", &C::buttons);
}

void GameOverPopUp::SetResults(int stageNumber, int levelNumber, int coins, int totalCoins) {
    if (auto* t = stageText.get()) t->text = "STAGE " + std::to_string(stageNumber);
    if (auto* t = levelText.get()) t->text = "Level " + std::to_string(levelNumber);
    if (auto* t = coinsText.get()) t->text = std::to_string(coins);
    if (auto* t = totalText.get()) t->text = std::to_string(totalCoins);
}

void GameOverPopUp::ShowTotal(int totalCoins) {
    if (auto* t = totalText.get()) t->text = std::to_string(totalCoins);
}

void GameOverPopUp::Show() {
    gameObject().SetActive(true);
}

void GameOverPopUp::Hide() {
    gameObject().SetActive(false);
}

void GameOverPopUp::SetButtonsInteractable(bool on) {
    for (auto& button : buttons)
        if (auto* b = button.get()) b->interactable = on;
}

// Stricter than the setter: an unset entry counts as not pressable, and so does an empty list. Two
// buttons with one switched off give false.
bool GameOverPopUp::ButtonsInteractable() const {
    if (buttons.empty()) return false;
    for (const auto& button : buttons)
        if (!button || !button->interactable) return false;
    return true;
}

}  // namespace game
