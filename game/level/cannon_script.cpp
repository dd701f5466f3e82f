#include "game/level/cannon_script.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "game/level/character_script.h"

namespace game {

bool CannonScript::OnTaken(CharacterScript& character) {
    character.Cannon(gameObject());
    return false;
}

void SpringBoardScript::OnTouched(CharacterScript& character, const engine::Collision2D&) {
    character.SpringBoard(gameObject());
}

BRAMBLE_COMPONENT(CannonScript) {
    r.Field("cannonSpeed", &CannonScript::cannonSpeed).Field("cannonForce", &CannonScript::cannonForce);
}

BRAMBLE_COMPONENT(SpringBoardScript) {
    r.Field("springSpeed", &SpringBoardScript::springSpeed)
        .Field("springForce", &SpringBoardScript::springForce);
}

}  // namespace game
