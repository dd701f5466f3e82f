#pragma once

#include "engine/core/component.h"

namespace game {

/// A cannon's launch values; its child 0 is the launch point.
class CannonScript : public engine::Component {
  public:
    /// Horizontal launch velocity (units/s).
    float cannonSpeed = 0;
    /// Upward launch velocity (units/s).
    float cannonForce = 0;
};

/// A spring board's launch values; its child 0 is the launch point (with an animator).
class SpringBoardScript : public engine::Component {
  public:
    /// Horizontal launch velocity (units/s).
    float springSpeed = 0;
    /// Upward launch velocity (units/s).
    float springForce = 0;
};

}  // namespace game
