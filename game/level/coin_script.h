#pragma once

#include "game/level/magnet_follower.h"

namespace game {

/// A coin: plain ("coin", 1), double ("coinX2", 2), five-fold ("coinX5", 5) or speed-boost coin
/// ("speedBoostCoin", 15 and a faster run for the rest of it), by its tag. Flies to the
/// character once the magnet caught it.
class CoinScript : public MagnetFollower {
  public:
    /// Counts the coin by its tag; used up.
    bool OnTaken(CharacterScript& character) override;
};

}  // namespace game
