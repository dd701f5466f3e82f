#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/sprite.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/menus/store_character_entry.h"
#include "game/menus/store_item_entry.h"

namespace game {

/// The store panel: a characters tab (buy a character unlocked by experience, put a bought one
/// in play) and an items tab (buy the next offered level of each power-up family). The main menu
/// and the level scene each hold a copy of the same panel. Everything it knows is in the
/// preference store, mostly under the names of its own entries, buttons and slots.
class StoreScript : public engine::Component {
  public:
    /// The experience panel; `experienceText` shows the experience level.
    engine::Ref<engine::GameObject> experiencePanel;
    /// The coin panel; `coinText` shows the coin balance.
    engine::Ref<engine::GameObject> coinPanel;
    /// The experience panel's number.
    engine::Ref<engine::Text> experienceText;
    /// The coin panel's number.
    engine::Ref<engine::Text> coinText;
    /// The tab buttons: 0 = characters, 1 = items.
    std::vector<engine::Ref<engine::GameObject>> buttonObject;
    /// Picture of each tab button when selected and when not, by tab index.
    std::vector<std::shared_ptr<engine::Sprite>> buttonOnSprite, buttonOffSprite;
    /// The scrolling list of each tab, by tab index; its scroll view's content holds the entries.
    std::vector<engine::Ref<engine::GameObject>> scrollViewObject;
    /// Price in coins of the next level of each family, by the family's price index (0 to 3).
    std::vector<int> magnetPrice, bigPotionPrice, fireballPrice, luckyBlastPrice;
    /// Picture of a bought item level.
    std::shared_ptr<engine::Sprite> updateSprite;
    /// Picture of a bought character's card.
    std::shared_ptr<engine::Sprite> characterSelectedSprite;
    /// The not-enough-coins popup.
    engine::Ref<engine::GameObject> coinPopUp;
    /// The store's back button.
    engine::Ref<engine::GameObject> backButton;
    /// Rebuilt at each refresh, in roster order: each character's buy button, select button and
    /// in-play picture.
    std::vector<engine::Ref<engine::GameObject>> paymentButtons, selectButtons, selectedImage;
    /// Rebuilt at each refresh: each family's buy button.
    std::vector<engine::Ref<engine::GameObject>> itemPaymentButtons;
    /// Experience level, read at each refresh.
    int exp = 0;
    /// Coin balance, read at each refresh and lowered by purchases.
    int totalCoins = 0;
    /// During the items refresh: the family being drawn has a level offered for purchase.
    bool found = false;
    /// Not read by the store.
    int index = 0;

    /// Finds the entries of the two lists.
    void Awake() override;
    /// The first time the panel shows: grants the free starting items, then draws everything.
    void Start() override;
    /// Reads and shows the experience level and the coin balance.
    void SetStoreObject();
    /// Draws the characters tab from the preference store.
    void SetCharacterSelection();
    /// Draws the items tab from the preference store, recording each bought level.
    void SetItemsSelection();
    /// Switches to tab `buttonNum` (0 = characters, 1 = items).
    void ButtonPressed(int buttonNum);
    /// Buys character `num`, or shows the not-enough-coins popup.
    void CharacterMoneyButtonPressed(int num);
    /// Puts character `num` in play.
    void CharacterSelectButtonPressed(int num);
    /// Buys the next offered level of family `num`, or shows the not-enough-coins popup.
    void ItemMoneyButtonPressed(int num);
    /// Closes the not-enough-coins popup and unlocks the store.
    void OkButtonPressed();

    /// The characters tab's entries, in roster order.
    const std::vector<engine::Ref<StoreCharacterEntry>>& characters() const { return characters_; }
    /// The items tab's entries, in family order.
    const std::vector<engine::Ref<StoreItemEntry>>& items() const { return items_; }

    /// Refuses price lists that are not four prices each, and missing panels or lists.
    void CheckContent() override;

  private:
    // Locks (false) or unlocks (true) the tabs, the lists' scrolling and the back button.
    void SetStoreInteractable(bool on);
    // The price list of family `family` (by its key).
    const std::vector<int>& PriceList(const std::string& family) const;

    std::vector<engine::Ref<StoreCharacterEntry>> characters_;
    std::vector<engine::Ref<StoreItemEntry>> items_;
    std::vector<engine::Ref<engine::ScrollRect>> lists_;
};

}  // namespace game
