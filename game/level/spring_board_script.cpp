/*
 * Forwards a touch to the character, passing the board object itself rather than its launch
 * values.
 */
#include "game/level/spring_board_script.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "game/level/character_script.h"

namespace game {

// The collision is left unnamed because it has no influence on the call.
void SpringBoardScript::OnTouched(CharacterScript& character, const engine::Collision2D&) {
    character.SpringBoard(gameObject());
}

BRAMBLE_COMPONENT(SpringBoardScript) {
    r.Field("springSpeed", &SpringBoardScript::springSpeed)
        .Field("springForce", &SpringBoardScript::springForce);
}

}  // namespace game
