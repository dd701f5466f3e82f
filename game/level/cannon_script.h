#pragma once

#include "game/level/character_contact.h"

namespace game {

/// A cannon's launch values; its child 0 is the launch point.
class CannonScript : public CharacterContact {
  public:
    /// Horizontal launch velocity (units/s).
    float cannonSpeed = 0;
    /// Upward launch velocity (units/s).
    float cannonForce = 0;

    /// Throws the character from the launch point; the cannon stays.
    bool OnTaken(CharacterScript& character) override;
};

}  // namespace game
