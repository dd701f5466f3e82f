/*
 * Gives access to the bar's level number and fill, tolerating missing parts: setters then do
 * nothing and the getter returns 0.
 */
#include "game/level/experience_bar.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/fx/particle_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

BRAMBLE_COMPONENT(ExperienceBar) {
    r.Field("fill", &ExperienceBar::fill)
        .Field("levelUpPS", &ExperienceBar::levelUpPS)
        .Field("badge", &ExperienceBar::badge)
        .Field("levelText", &ExperienceBar::levelText);
}

void ExperienceBar::ShowLevel(int level) {
    if (auto* text = levelText.get()) text->text = std::to_string(level);
}

// The amount is passed on unclamped, so the caller keeps it within 0..1.
void ExperienceBar::SetFill(float amount) {
    if (auto* image = fill.get()) image->fillAmount = amount;
}

float ExperienceBar::Fill() const {
    auto* image = fill.get();
    return image ? image->fillAmount : 0.0f;
}

}  // namespace game
