#pragma once

#include "engine/core/component.h"

namespace game {

/// A crate whose support was broken away: it falls until its bottom reaches `restY` (its pivot's
/// world y), then stays there as an obstacle like any other.
class FallingCrate : public engine::Component {
  public:
    /// World y of the pivot where the crate comes to rest.
    float restY = 0;
    /// Current downward speed (units/s).
    float fallSpeed = 0;

    /// Lowers the resting place by `distance` (another crate under it broke too).
    void DropFurther(float distance) { restY -= distance; }
    /// Where the crate is or will be at rest (world y of its pivot).
    float SettledY() const { return restY; }
    bool Falling() const;

    void FixedUpdate() override;
};

}  // namespace game
