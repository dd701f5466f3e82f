#pragma once

#include "game/level/character_contact.h"

namespace game {

/// A power-up pickup: magnet ("magnetPowerUp"), big potion, lucky blast or fireball by its tag;
/// its object name is its item level ("magnet" ... "magnet3").
class PowerUpScript : public CharacterContact {
  public:
    /// Starts the power-up of this family and level; used up.
    bool OnTaken(CharacterScript& character) override;
};

}  // namespace game
