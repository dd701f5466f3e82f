#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

/// A platform on wheels: it waits until the character comes within 12 units, then drives its
/// wheels and, with fromUpToDown, rises to maxHeight and sinks to minHeight once, and stops.
class MovingPlatformAnimation : public engine::Component {
  public:
    /// Rise and sink speed (units/s).
    float speedOfPlatform = 0;
    /// Whether the platform rises and sinks at all.
    bool fromUpToDown = false;
    /// Local y where rising stops.
    float maxHeight = 0;
    /// Local y where sinking stops.
    float minHeight = 0;
    /// Wheels, each with a physics body.
    std::vector<engine::Ref<engine::GameObject>> wheel;
    /// Impulse torque given to each wheel at start.
    float torque = 0;
    /// Angular velocity (degrees/s) held on each wheel while the platform moves.
    float speed = 0;
    /// The character, found at start.
    engine::Ref<engine::GameObject> myCharacter;
    /// The character has come within range.
    bool move = false;
    /// The rising phase is over.
    bool heightObtained = false;
    /// The platform has finished; nothing more happens.
    bool stop = false;

    void Start() override;
    void Update() override;
};

}  // namespace game
