/*
 * Passes its own object to CharacterScript::Cannon on contact, and returns false so that the
 * character does not destroy the cannon.
 */
#include "game/level/cannon_script.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "game/level/character_script.h"

namespace game {

bool CannonScript::OnTaken(CharacterScript& character) {
    character.Cannon(gameObject());
    return false;
}

BRAMBLE_COMPONENT(CannonScript) {
    r.Field("cannonSpeed", &CannonScript::cannonSpeed).Field("cannonForce", &CannonScript::cannonForce);
}

}  // namespace game
