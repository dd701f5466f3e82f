/*
 * Turns a count of found pots into a sentence and writes it into the text component of the summary
 * object.
 */
#include "game/level/honey_pot_pop_up.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/fx/particle_system.h"
#include "engine/ui/text.h"

namespace game {

BRAMBLE_COMPONENT(HoneyPotPopUp) {
    r.Field("pots", &HoneyPotPopUp::pots)
        .Field("potEffects", &HoneyPotPopUp::potEffects)
        .Field("summary", &HoneyPotPopUp::summary);
}

std::string HoneyPotPopUp::SummaryText(int found) {
    switch (found) {
        case 1:
            return "One Honey Pot Found";
        case 2:
            return "Two Honey Pots Found";
        case 3:
            return "All Honey Pots Found";
        default:
            // Zero and counts outside 1 to 3 give an empty string, so SetSummary then clears the
            // line instead of leaving an earlier one.
            return {};
    }
}

void HoneyPotPopUp::SetSummary(int found) {
    if (auto* object = summary.get())
        if (auto* text = object->GetComponent<engine::Text>()) text->text = SummaryText(found);
}

}  // namespace game
