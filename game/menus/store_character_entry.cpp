/*
 * Checks a character entry's parts when the content is loaded and reads its price from the text on
 * the buy button, so the price shown is also the one charged.
 */
#include "game/menus/store_character_entry.h"

#include "engine/core/registry.h"
#include "game/menus/whole_number.h"

namespace game {

int StoreCharacterEntry::Price() const {
    return ParseWholeNumber(priceText->text).value_or(0);  // checked when the content was loaded
}

// The parts are tested before the price text is read, since that read goes through one of them.
// Once this has passed, Price and the key getters can use their references without testing them
// again.
void StoreCharacterEntry::CheckContent() {
    if (!image || !lockImage || !buyButton || !priceText || !selectButton || !inPlayImage || !lockedElement)
        throw engine::ContentError(
            "a character entry needs image, lockImage, buyButton, priceText, selectButton, inPlayImage and "
            "lockedElement");
    WholeNumberOrFail(priceText->text, "the price text");
}

BRAMBLE_COMPONENT(StoreCharacterEntry) {
    r.Field("image", &StoreCharacterEntry::image)
        .Field("lockImage", &StoreCharacterEntry::lockImage)
        .Field("buyButton", &StoreCharacterEntry::buyButton)
        .Field("priceText", &StoreCharacterEntry::priceText)
        .Field("selectButton", &StoreCharacterEntry::selectButton)
        .Field("inPlayImage", &StoreCharacterEntry::inPlayImage)
        .Field("lockedElement", &StoreCharacterEntry::lockedElement);
}

}  // namespace game
