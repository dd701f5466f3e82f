#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/menus/store_item_slot.h"

namespace game {

/// One power-up family of the store's items tab, on the entry object. The entry's name is the
/// item family key: "Magnet", "Big Potion", "Fireball" or "Lucky Blast".
class StoreItemEntry : public engine::Component {
  public:
    /// The level indicator: one mark per level, of which only the highest bought one shows.
    std::vector<engine::Ref<engine::GameObject>> levelIndicator;
    /// The family's buy button.
    engine::Ref<engine::Button> buyButton;
    /// The price shown on the buy button.
    engine::Ref<engine::Text> priceText;
    /// The level row: one slot per item level, level 0 first.
    std::vector<engine::Ref<StoreItemSlot>> levels;
    /// Shown when nothing can be bought yet but more levels will come.
    engine::Ref<engine::GameObject> hint;

    /// The item family key (the entry's name).
    const std::string& FamilyKey() const { return gameObject().name; }

    /// Refuses an entry with a missing part, a name that is not a family, or not four levels.
    void CheckContent() override;
};

}  // namespace game
