#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/level/character_contact.h"

namespace game {

/// A pickup that flies to the character once the magnet caught it: each frame it closes the
/// fraction coinSpeed x frame time of the way to a point 0.5 above the character's position.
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

/// A coin: plain ("coin", 1), double ("coinX2", 2), five-fold ("coinX5", 5) or speed-boost coin
/// ("speedBoostCoin", 15 and a faster run), by its tag.
class CoinScript : public MagnetFollower {
  public:
    /// Counts the coin by its tag; used up.
    bool OnTaken(CharacterScript& character) override;
};

/// A speed-boost pickup; its object name is its colour.
class SpeedBoostScript : public MagnetFollower {
  public:
    /// Starts the speed boost of this colour; used up.
    bool OnTaken(CharacterScript& character) override;
};

/// A large coin: bobs up and down until the magnet catches it, then flies to the character.
class LargeCoinScript : public CharacterContact {
  public:
    /// World y that the coin bobs up to.
    float maxHeight = 0;
    /// Duration (s) of one bob.
    float bounceSpeed = 0;
    /// The character, found at start.
    engine::Ref<engine::GameObject> player;
    /// Attraction factor written by the magnet.
    float coinSpeed = 0;
    /// Caught by the magnet.
    bool isMagnetActive = false;
    /// The bobbing has been paused.
    bool doOnce = false;

    void Start() override;
    void Update() override;
    /// Points only; used up.
    bool OnTaken(CharacterScript& character) override;
};

}  // namespace game
