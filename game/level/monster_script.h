#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tasks/task.h"
#include "game/level/character_contact.h"

namespace engine {
class Rigidbody2D;
}

namespace game {

/// An enemy: hops in place, or walks once the character comes within 12 units and is removed
/// at minX. The character stomps it, or it kills the character (which then freezes it).
class MonsterScript : public CharacterContact {
  public:
    /// Hops in place instead of walking.
    bool isStill = true;
    /// Pause (s) before each hop.
    float delayTime = 0;
    /// Local x at or below which a walking monster is removed.
    float minX = 0;
    /// Horizontal velocity of a walking monster (units/s, signed: negative walks left).
    float speed = 0;
    /// Own physics body, found at start.
    engine::Ref<engine::Rigidbody2D> rb;
    /// May walk; cleared when it is removed or has killed the character.
    bool moveMonster = false;
    /// The character, found at start.
    engine::Ref<engine::GameObject> myCharacter;

    void Start() override;
    void FixedUpdate() override;
    /// One hop: wait, up 0.2, down 0.2, again.
    engine::Task MonsterJump();
    /// The character ran into the monster: stomped when powered, else it may kill the character.
    void OnTouched(CharacterScript& character, const engine::Collision2D& collision) override;

  private:
    void Hop();
};

}  // namespace game
