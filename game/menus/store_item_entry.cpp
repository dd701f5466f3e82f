/*
 * Validates one power-up family's entry when the content is loaded, so that a wrong name or a
 * missing part is reported there and not in the middle of a purchase.
 */
#include "game/menus/store_item_entry.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "game/state/pref_keys.h"

namespace game {

void StoreItemEntry::CheckContent() {
    const auto& families = keys::ItemFamilies;
    // The name serves as a key, so it must match a listed family exactly, including case and
    // spaces.
    if (std::find(families.begin(), families.end(), FamilyKey()) == families.end())
        throw engine::ContentError(
            "an item entry is named after its family (Magnet, Big Potion, Fireball or "
            "Lucky Blast), not \"" +
            FamilyKey() + "\"");
    if (!buyButton || !priceText || !hint)
        throw engine::ContentError("an item entry needs buyButton, priceText and hint");
    // Four matches the number of level keys each family has in FamilyKeys.
    if (levels.size() != 4 || levelIndicator.size() != 4)
        throw engine::ContentError("an item entry has four levels and four level marks");
    // The slot itself is tested first, because its picture and requirement text are reached
    // through it.
    for (auto& l : levels)
        if (!l || !l->picture || !l->requirementText)
            throw engine::ContentError("an item entry's levels are item level slots");
    for (auto& m : levelIndicator)
        if (!m) throw engine::ContentError("an item entry's level marks must be set");
}

BRAMBLE_COMPONENT(StoreItemEntry) {
    r.Field("levelIndicator", &StoreItemEntry::levelIndicator)
        .Field("buyButton", &StoreItemEntry::buyButton)
        .Field("priceText", &StoreItemEntry::priceText)
        .Field("levels", &StoreItemEntry::levels)
        .Field("hint", &StoreItemEntry::hint);
}

}  // namespace game
