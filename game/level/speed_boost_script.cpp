/*
 * Passes a collected speed boost on to the character.
 */
#include "game/level/speed_boost_script.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "game/level/character_script.h"

namespace game {

bool SpeedBoostScript::OnTaken(CharacterScript& character) {
    character.SpeedBoost(gameObject());
    // No tag is tested here, unlike in PowerUpScript, so a take always succeeds.
    return true;
}

BRAMBLE_COMPONENT(SpeedBoostScript) {
    // Both fields are inherited; SpeedBoostScript declares none itself.
    r.Field("coinSpeed", &SpeedBoostScript::coinSpeed)
        .Field("isMagnetActive", &SpeedBoostScript::isMagnetActive);
}

}  // namespace game
