/*
 * Shows the run's score and coins as decimal text and can read the score back from what is
 * displayed.
 */
#include "game/level/hud_panel.h"

#include <charconv>
#include <string>

#include "engine/core/registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

BRAMBLE_COMPONENT(HudPanel) {
    r.Field("scoreText", &HudPanel::scoreText)
        .Field("coinsText", &HudPanel::coinsText)
        .Field("powerUpPicture", &HudPanel::powerUpPicture);
}

void HudPanel::ShowScore(int score) {
    if (auto* text = scoreText.get()) text->text = std::to_string(score);
}

void HudPanel::ShowCoins(int coins) {
    if (auto* text = coinsText.get()) text->text = std::to_string(coins);
}

int HudPanel::ShownScore(int fallback) const {
    const engine::Text* text = scoreText.get();
    if (!text) return fallback;
    const std::string& s = text->text;
    int parsed = 0;
    // The whole text must be one number: "120" gives 120, while "12a", an empty text or a value
    // too large for int gives the fallback.
    auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), parsed);
    return err == std::errc() && end == s.data() + s.size() ? parsed : fallback;
}

}  // namespace game
