#pragma once

#include "engine/core/component.h"

namespace engine {
struct Collision2D;
}

namespace game {

class CharacterScript;

/// An actor that owns its reaction to the character: the character finds this component on
/// whatever it touches and calls the hook, so a new pickup or hazard needs no change in the
/// character. Objects without one (finish, triggers, platforms, stars) are handled by the
/// character itself.
class CharacterContact : public engine::Component {
  public:
    /// The object entered the character's trigger area. True when it is used up: the character
    /// then destroys it (at the end of the frame).
    virtual bool OnTaken(CharacterScript&) { return false; }
    /// A solid contact of the character with this object began.
    virtual void OnTouched(CharacterScript&, const engine::Collision2D&) {}
};

}  // namespace game
