// The store's purchases: characters, item levels, putting a character in play, and the
// not-enough-coins popup that locks the store until its button is pressed.
#include <string>

#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "game/menus/store_script.h"
#include "game/menus/whole_number.h"
#include "game/state/pref_keys.h"

namespace game {

using engine::Prefs;

namespace {
void SetInteractable(const engine::Ref<engine::GameObject>& o, bool on) {
    if (!o) return;
    if (auto* b = o->GetComponent<engine::Button>()) b->interactable = on;
}
}  // namespace

// Scrolling, tabs and the back button move together, and the popup is their opposite: it shows
// exactly while they are locked.
void StoreScript::SetStoreInteractable(bool on) {
    for (auto& list : lists_)
        if (list) list->vertical = on;
    for (auto& tab : buttonObject) SetInteractable(tab, on);
    SetInteractable(backButton, on);
    if (coinPopUp) coinPopUp->SetActive(!on);
}

// Either buys the character or, when coins are short, locks the store behind the popup and changes
// no stored value. A price equal to the balance is affordable: 500 coins against 500 leaves 0.
void StoreScript::CharacterMoneyButtonPressed(int num) {
    if (num < 0 || static_cast<size_t>(num) >= characters_.size() || !characters_[static_cast<size_t>(num)])
        return;
    StoreCharacterEntry& e = *characters_[static_cast<size_t>(num)];
    int price = e.Price();
    if (totalCoins < price) {
        for (auto& b : paymentButtons) SetInteractable(b, false);
        SetStoreInteractable(false);
        return;
    }
    totalCoins -= price;
    Prefs::SetInt(keys::TotalCoins, totalCoins);
    SetStoreObject();
    e.buyButton->gameObject().SetActive(false);
    // Select key 1 means bought but not in play; buying does not put the character in play.
    Prefs::SetInt(e.SelectKey(), 1);
    Prefs::SetInt(e.PurchaseKey(), 1);
    SetCharacterSelection();
}

// Keeps one character in play: the chosen one gets select key 0 and its picture, while the other
// bought ones get their select button back. Characters not bought are left untouched.
void StoreScript::CharacterSelectButtonPressed(int num) {
    for (size_t i = 0; i < characters_.size(); ++i) {
        StoreCharacterEntry* e = characters_[i].get();
        if (!e) continue;
        if (static_cast<int>(i) == num) {
            e->selectButton->gameObject().SetActive(false);
            e->inPlayImage->SetActive(true);
            Prefs::SetInt(e->SelectKey(), 0);
            Prefs::SetInt(keys::SelectedCharacter, num);
        } else if (Prefs::GetInt(e->PurchaseKey()) == 1) {
            e->selectButton->gameObject().SetActive(true);
            e->inPlayImage->SetActive(false);
            Prefs::SetInt(e->SelectKey(), 1);
        }
    }
}

void StoreScript::ItemMoneyButtonPressed(int num) {
    if (num < 0 || static_cast<size_t>(num) >= items_.size() || !items_[static_cast<size_t>(num)]) return;
    StoreItemEntry& e = *items_[static_cast<size_t>(num)];
    // The price the button shows (written by the items refresh).
    int price = ParseWholeNumber(e.priceText->text).value_or(0);
    if (totalCoins < price) {
        for (auto& b : itemPaymentButtons) SetInteractable(b, false);
        SetStoreInteractable(false);
        return;
    }
    totalCoins -= price;
    Prefs::SetInt(keys::TotalCoins, totalCoins);
    SetStoreObject();
    // Buys only the first offered level, lowest first, and moves it from offered to bought. If
    // levels 1 and 2 were both offered, the break leaves level 2 on offer.
    for (auto& slot : e.levels)
        if (Prefs::GetInt(slot->OfferKey()) == 1) {
            Prefs::SetInt(slot->OfferKey(), 0);
            Prefs::SetInt(slot->PurchaseKey(), 1);
            break;
        }
    // Runs after the keys are written, so the refresh sees the new purchase.
    SetItemsSelection();
}

// Unlocks both sets of payment buttons, since either kind of purchase may have opened the popup.
void StoreScript::OkButtonPressed() {
    for (auto& b : paymentButtons) SetInteractable(b, true);
    for (auto& b : itemPaymentButtons) SetInteractable(b, true);
    SetStoreInteractable(true);
}

}  // namespace game
