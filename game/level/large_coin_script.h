#pragma once

#include "engine/core/ref.h"
#include "game/level/character_contact.h"

namespace game {

/// A large coin, worth points only: bobs up and down until the magnet catches it, then flies to
/// the character's own position.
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
