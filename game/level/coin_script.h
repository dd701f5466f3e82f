#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

/// A coin (plain, double or five-fold) that flies to the character once the magnet caught it.
class CoinScript : public engine::Component {
  public:
    /// The character, found at start.
    engine::Ref<engine::GameObject> player;
    /// Attraction factor written by the magnet: fraction of the way closed per second.
    float coinSpeed = 0;
    /// Caught by the magnet; the coin flies from then on.
    bool isMagnetActive = false;

    void Start() override;
    void Update() override;
};

/// A speed-boost pickup that flies to the character once the magnet caught it.
class SpeedBoostScript : public engine::Component {
  public:
    /// The character, found at start.
    engine::Ref<engine::GameObject> player;
    /// Attraction factor written by the magnet.
    float coinSpeed = 0;
    /// Caught by the magnet.
    bool isMagnetActive = false;

    void Start() override;
    void Update() override;
};

/// A large coin: bobs up and down until the magnet catches it, then flies to the character.
class LargeCoinScript : public engine::Component {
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
};

}  // namespace game
