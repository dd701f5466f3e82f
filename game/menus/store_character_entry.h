#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

/// One character of the store's characters tab, on the entry object. The entry's name is the
/// character unlock key (the same as its unlock announcement in the level scene); its buy and
/// select buttons' names are the character's purchase and select keys. Its position among the
/// list's entries is the character's index, the order of the level scene's roster.
class StoreCharacterEntry : public engine::Component {
  public:
    /// The entry's card; it takes the store's bought-character picture once bought.
    engine::Ref<engine::Image> image;
    /// The lock drawn over a character not yet unlocked.
    engine::Ref<engine::GameObject> lockImage;
    /// The buy button (its name is the purchase key).
    engine::Ref<engine::Button> buyButton;
    /// The buy button's price in coins: a whole number written in the content.
    engine::Ref<engine::Text> priceText;
    /// The select button, which puts the character in play (its name is the select key).
    engine::Ref<engine::Button> selectButton;
    /// The picture shown while the character is in play.
    engine::Ref<engine::GameObject> inPlayImage;
    /// What only a locked character shows (the "unlock at" caption); hidden once unlocked.
    engine::Ref<engine::GameObject> lockedElement;

    /// The character's unlock key (the entry's name).
    const std::string& UnlockKey() const { return gameObject().name; }
    /// The character's purchase key (the buy button's name).
    const std::string& PurchaseKey() const { return buyButton->gameObject().name; }
    /// The character's select key (the select button's name).
    const std::string& SelectKey() const { return selectButton->gameObject().name; }
    /// The price in coins, read from the price text.
    int Price() const;

    /// Refuses an entry with a missing part or a price text that is not a whole number.
    void CheckContent() override;
};

}  // namespace game
