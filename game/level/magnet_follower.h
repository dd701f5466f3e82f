#pragma once

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/level/character_contact.h"

namespace engine {
class Transform;
}

namespace game {

/// Moves `t` the fraction coinSpeed x frame time of the way to `goal`: the same fraction of the
/// remaining distance each frame, so it never overshoots.
void FlyTowards(engine::Transform& t, engine::Vec3 goal, float coinSpeed);

/// A pickup that flies to the character once the magnet caught it: each frame it closes the
/// fraction coinSpeed x frame time of the way to a point 0.5 above the character's position.
/// Coins and speed boosts share this shape.
class MagnetFollower : public CharacterContact {
  public:
    /// The character, found at start.
    engine::Ref<engine::GameObject> player;
    /// Attraction factor written by the magnet: fraction of the way closed per second.
    float coinSpeed = 0;
    /// Caught by the magnet; the pickup flies from then on (also after the magnet ends).
    bool isMagnetActive = false;

    void Start() override;
    void Update() override;
};

}  // namespace game
