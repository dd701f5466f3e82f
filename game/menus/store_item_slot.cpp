/*
 * Reads the experience level an item level needs from its displayed text, after checking that text
 * when the content is loaded.
 */
#include "game/menus/store_item_slot.h"

#include "engine/core/registry.h"
#include "game/menus/whole_number.h"

namespace game {

int StoreItemSlot::RequiredLevel() const {
    return ParseWholeNumber(requirementText->text).value_or(0);  // checked when the content was loaded
}

// The parts come first: the number check reads through requirementText.
void StoreItemSlot::CheckContent() {
    if (!picture || !requirementText)
        throw engine::ContentError("an item level slot needs picture and requirementText");
    WholeNumberOrFail(requirementText->text, "the required level text");
}

BRAMBLE_COMPONENT(StoreItemSlot) {
    r.Field("picture", &StoreItemSlot::picture).Field("requirementText", &StoreItemSlot::requirementText);
}

}  // namespace game
