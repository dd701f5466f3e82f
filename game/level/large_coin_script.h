#pragma once

#include "engine/core/ref.h"
#include "game/level/character_contact.h"

namespace game {

/// A large coin, worth points only: bobs up and down until the magnet catches it, then flies to
/// the character's own position. A bob of no length (no duration, or no height to go to) leaves
/// the coin still where it was placed, and says so in the log: an endless tween of no length
/// would show the coin at its two ends on alternate frames.
class LargeCoinScript : public CharacterContact {
  public:
    /// World y that the coin bobs up to.
    float maxHeight = 0;
    /// Duration (s) of one bob.
    float bounceSpeed = 0;
    /// When above 0: how far above the place it starts from the coin bobs, which sets
    /// `maxHeight` at start, so that one template serves large coins at any height.
    float bobHeight = 0;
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
