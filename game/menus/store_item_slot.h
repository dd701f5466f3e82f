#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

/// One item level of a family in the store's items tab, on the slot object. The slot's name is
/// the item level purchase key; its picture's name is the item level offer key.
class StoreItemSlot : public engine::Component {
  public:
    /// Drawn over the item level's own picture: the lock until the level is offered, the
    /// store's bought picture once bought.
    engine::Ref<engine::Image> picture;
    /// The experience level this item level needs: a whole number written in the content.
    engine::Ref<engine::Text> requirementText;

    /// The item level purchase key (the slot's name).
    const std::string& PurchaseKey() const { return gameObject().name; }
    /// The item level offer key (the picture's name).
    const std::string& OfferKey() const { return picture->gameObject().name; }
    /// The experience level required, read from the requirement text.
    int RequiredLevel() const;

    /// Refuses a slot without its parts or with a requirement that is not a whole number.
    void CheckContent() override;
};

}  // namespace game
