#pragma once

#include "game/level/character_contact.h"

namespace game {

/// A spring board's launch values; its child 0 is the launch point (with an animator).
class SpringBoardScript : public CharacterContact {
  public:
    /// Horizontal launch velocity (units/s).
    float springSpeed = 0;
    /// Upward launch velocity (units/s).
    float springForce = 0;

    /// Throws the character from the launch point.
    void OnTouched(CharacterScript& character, const engine::Collision2D& collision) override;
};

}  // namespace game
