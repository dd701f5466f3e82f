/*
 * Draws the store's two tabs from the preference store and writes back what the items pass finds
 * out. Awake collects the entries from the scroll lists, then Start grants the free items and runs
 * the three refresh methods. What is unlocked, bought or offered lives in preference keys supplied
 * by the entries and slots, so a refresh can be repeated at any time from those keys.
 * SetStoreObject has to run before SetItemsSelection, which compares its slots with the experience
 * level loaded there.
 */
#include "game/menus/store_script.h"

#include <algorithm>
#include <string>

#include "engine/core/registry.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/menus/store_family_keys.h"
#include "game/state/game_manager.h"
#include "game/state/pref_keys.h"

namespace game {

using engine::Prefs;

namespace {
// An empty reference is skipped, so the drawing code can pass optional parts without testing them
// first.
void Show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}
// For a component, the whole game object that carries it is switched, not just the component.
template <class C>
void Show(const engine::Ref<C>& c, bool on) {
    if (c) c->gameObject().SetActive(on);
}
}  // namespace

void StoreScript::Awake() {
    characters_.clear();
    items_.clear();
    lists_.clear();
    for (auto& view : scrollViewObject) {
        auto* scroll = view ? view->GetComponent<engine::ScrollRect>() : nullptr;
        // A view without a scroll rect still adds an empty element, so an index into lists_
        // remains a tab number.
        lists_.push_back(scroll ? scroll->SelfRef<engine::ScrollRect>() : nullptr);
    }
    // Tab 0 lists the characters, tab 1 the item families; entries are the contents' children.
    auto entriesOf = [this]<class Entry>(size_t tab, std::vector<engine::Ref<Entry>>& out) {
        if (tab >= lists_.size() || !lists_[tab] || !lists_[tab]->content) return;
        // The order of the children becomes the order of the entries, and Start relies on it when
        // it picks its free items by index. Children without an Entry component are passed over.
        for (auto* child : lists_[tab]->content->transform().Children())
            if (auto* e = child->gameObject().template GetComponent<Entry>())
                out.push_back(e->template SelfRef<Entry>());
    };
    entriesOf(0, characters_);
    entriesOf(1, items_);
}

void StoreScript::Start() {
    if (auto* cam = engine::Camera::main()) cam->SetAspect(GameManager::cameraAspect);
    // The free starting items: the first character, and level 0 of the magnet, the big potion
    // and the fireball (the lucky blast is bought).
    if (!characters_.empty() && characters_[0]) {
        // Both keys are needed: SetCharacterSelection leaves an entry alone unless its unlock key
        // is 1, and offers it for sale while its purchase key is 0.
        Prefs::SetInt(characters_[0]->UnlockKey(), 1);
        Prefs::SetInt(characters_[0]->PurchaseKey(), 1);
    }
    // This must come before SetItemsSelection, which would otherwise treat an unbought level 0 as
    // something to offer. Fewer than three families, or one without levels, is tolerated.
    for (size_t f = 0; f < items_.size() && f < 3; ++f)
        if (items_[f] && !items_[f]->levels.empty()) Prefs::SetInt(items_[f]->levels[0]->PurchaseKey(), 1);
    found = false;
    SetStoreObject();
    SetCharacterSelection();
    SetItemsSelection();
}

void StoreScript::SetStoreObject() {
    exp = Prefs::GetInt(keys::ExperienceLevel);
    if (experienceText) experienceText->text = std::to_string(exp);
    totalCoins = Prefs::GetInt(keys::TotalCoins);
    if (coinText) coinText->text = std::to_string(totalCoins);
}

void StoreScript::SetCharacterSelection() {
    paymentButtons.clear();
    selectButtons.clear();
    selectedImage.clear();
    // A skipped entry adds nothing to any of the three vectors, so one index means the same
    // character in all of them.
    for (auto& ref : characters_) {
        StoreCharacterEntry* e = ref.get();
        if (!e) continue;
        paymentButtons.push_back(e->buyButton->gameObject().SelfRef());
        selectButtons.push_back(e->selectButton->gameObject().SelfRef());
        selectedImage.push_back(e->inPlayImage);
        if (Prefs::GetInt(e->UnlockKey()) != 1) continue;  // a locked entry keeps its look
        Show(e->lockImage, false);
        if (Prefs::GetInt(e->PurchaseKey()) == 0) {
            Show(e->buyButton, true);
        } else {
            Show(e->buyButton, false);
            e->image->sprite = characterSelectedSprite;
            e->image->SetNativeSize();
            // The select key is 1 while a bought character can still be chosen; with any other
            // value the in-play picture is shown instead of the button.
            bool selectable = Prefs::GetInt(e->SelectKey()) == 1;
            Show(e->selectButton, selectable);
            if (!selectable) Show(e->inPlayImage, true);
        }
        Show(e->lockedElement, false);
    }
}

void StoreScript::SetItemsSelection() {
    itemPaymentButtons.clear();
    for (auto& ref : items_) {
        StoreItemEntry* e = ref.get();
        if (!e) continue;
        // The result can be null for a key without a family; then no level is recorded and the
        // price shown is 0.
        const FamilyKeys* family = FamilyKeysOf(e->FamilyKey());
        found = false;
        // The highest level unlocked by experience; the content has four levels.
        int c = std::clamp(Prefs::GetInt(e->FamilyKey()), 0, static_cast<int>(e->levels.size()) - 1);
        itemPaymentButtons.push_back(e->buyButton->gameObject().SelfRef());
        // Levels are visited from low to high, so the last bought or offered one decides `found`.
        // With c = 2, levels 0 and 1 bought and level 2 within reach of exp, the price index goes
        // to 1, then 2, `found` ends true and the button shows prices[2].
        for (int k = 0; k <= c; ++k) {
            StoreItemSlot& slot = *e->levels[static_cast<size_t>(k)];
            if (Prefs::GetInt(slot.PurchaseKey()) == 1) {
                slot.picture->sprite = updateSprite;
                slot.picture->SetNativeSize();
                Show(slot.requirementText, false);
                Show(slot.picture, true);
                // Lower indicators go off, so after the loop the highest bought level is the one
                // marked.
                for (int m = 0; m < k; ++m) Show(e->levelIndicator[static_cast<size_t>(m)], false);
                Show(e->levelIndicator[static_cast<size_t>(k)], true);
                // Record the bought level for the map set-up, and the price index of the next.
                if (family) {
                    Prefs::SetInt(family->levels[static_cast<size_t>(k)], 1);
                    // The index stops at 3, the last of the four prices that CheckContent demands;
                    // buying level 3 leaves it there.
                    if (k < 3) Prefs::SetInt(family->index, k + 1);
                }
                found = false;
            } else if (exp >= slot.RequiredLevel()) {
                Show(slot.picture, false);
                Show(slot.requirementText, false);
                Prefs::SetInt(slot.OfferKey(), 1);
                found = true;
            }
        }
        if (found) {
            Show(e->buyButton, true);
            Show(e->hint, false);
            const std::vector<int>& prices = PriceList(e->FamilyKey());
            int p = 0;
            // The stored index is clamped before use, so an odd preference value cannot read
            // outside the list.
            if (!prices.empty() && family)
                p = prices[static_cast<size_t>(
                    std::clamp(Prefs::GetInt(family->index), 0, static_cast<int>(prices.size()) - 1))];
            e->priceText->text = std::to_string(p);
        } else {
            Show(e->buyButton, false);
            // At c = 3 the last level is already unlocked and there is no further one to hint at.
            Show(e->hint, c <= 2);
        }
    }
}

void StoreScript::ButtonPressed(int buttonNum) {
    for (size_t t = 0; t < buttonObject.size(); ++t) {
        bool on = static_cast<int>(t) == buttonNum;
        // A missing button skips its list as well, which then stays as it was.
        if (!buttonObject[t]) continue;
        if (auto* image = buttonObject[t]->GetComponent<engine::Image>()) {
            const auto& sprites = on ? buttonOnSprite : buttonOffSprite;
            if (t < sprites.size()) image->sprite = sprites[t];
            image->SetNativeSize();
        }
        // The open tab's button is disabled, so it cannot be pressed again until the other tab is
        // chosen.
        if (auto* button = buttonObject[t]->GetComponent<engine::Button>()) button->interactable = !on;
        if (t < scrollViewObject.size()) Show(scrollViewObject[t], on);
    }
}

// Returns a reference, so the fallback is a static empty list that outlives the call.
// SetItemsSelection shows a price of 0 for it.
const std::vector<int>& StoreScript::PriceList(const std::string& family) const {
    static const std::vector<int> none;
    if (family == keys::ItemFamilies[0]) return magnetPrice;
    if (family == keys::ItemFamilies[1]) return bigPotionPrice;
    if (family == keys::ItemFamilies[2]) return fireballPrice;
    if (family == keys::ItemFamilies[3]) return luckyBlastPrice;
    return none;
}

void StoreScript::CheckContent() {
    // Exactly four, because the price index written by SetItemsSelection runs from 0 to 3.
    for (auto* list : {&magnetPrice, &bigPotionPrice, &fireballPrice, &luckyBlastPrice})
        if (list->size() != 4)
            throw engine::ContentError("each price list has four prices, one per item level");
    // Two buttons and two lists match tabs 0 and 1, the only ones Awake reads entries from.
    if (!experienceText || !coinText || !coinPopUp || !backButton || scrollViewObject.size() != 2 ||
        buttonObject.size() != 2)
        throw engine::ContentError(
            "the store needs experienceText, coinText, coinPopUp, backButton, two tab buttons and two lists");
}

// The registered names are separate strings, so renaming a C++ member does not rename its entry
// here. Values worked out at run time, such as exp, `found` and the rebuilt button vectors, are
// not registered.
BRAMBLE_COMPONENT(StoreScript) {
    r.Field("experiencePanel", &StoreScript::experiencePanel)
        .Field("coinPanel", &StoreScript::coinPanel)
        .Field("experienceText", &StoreScript::experienceText)
        .Field("coinText", &StoreScript::coinText)
        .Field("buttonObject", &StoreScript::buttonObject)
        .Field("buttonOnSprite", &StoreScript::buttonOnSprite)
        .Field("buttonOffSprite", &StoreScript::buttonOffSprite)
        .Field("scrollViewObject", &StoreScript::scrollViewObject)
        .Field("magnetPrice", &StoreScript::magnetPrice)
        .Field("bigPotionPrice", &StoreScript::bigPotionPrice)
        .Field("fireballPrice", &StoreScript::fireballPrice)
        .Field("luckyBlastPrice", &StoreScript::luckyBlastPrice)
        .Field("updateSprite", &StoreScript::updateSprite)
        .Field("characterSelectedSprite", &StoreScript::characterSelectedSprite)
        .Field("coinPopUp", &StoreScript::coinPopUp)
        .Field("backButton", &StoreScript::backButton)
        .Method("ButtonPressed", &StoreScript::ButtonPressed)
        .Method("CharacterMoneyButtonPressed", &StoreScript::CharacterMoneyButtonPressed)
        .Method("CharacterSelectButtonPressed", &StoreScript::CharacterSelectButtonPressed)
        .Method("ItemMoneyButtonPressed", &StoreScript::ItemMoneyButtonPressed)
        .Method("OkButtonPressed", &StoreScript::OkButtonPressed)
        .Method("SetStoreObject", &StoreScript::SetStoreObject);
}

}  // namespace game
