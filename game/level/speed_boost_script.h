#pragma once

#include "game/level/magnet_follower.h"

namespace game {

/// A speed-boost pickup; its object name is its colour ("Yellow Speed Boost" ...). Flies to the
/// character once the magnet caught it.
class SpeedBoostScript : public MagnetFollower {
  public:
    /// Starts the speed boost of this colour; used up.
    bool OnTaken(CharacterScript& character) override;
};

}  // namespace game
