/*
 * Hands a touched pickup to the character method that matches its tag, and reports whether a
 * family matched.
 */
#include "game/level/power_up_script.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "game/level/character_script.h"
#include "game/state/tags.h"

namespace game {

bool PowerUpScript::OnTaken(CharacterScript& character) {
    engine::GameObject& pickup = gameObject();
    if (pickup.CompareTag(tags::magnetPowerUp))
        character.Magnet(pickup);
    else if (pickup.CompareTag(tags::bigPotion))
        character.BigPotion(pickup);
    else if (pickup.CompareTag(tags::luckyBlast))
        character.LuckyBlast(pickup);
    else if (pickup.CompareTag(tags::fireball))
        character.Fireball(pickup);
    else
        return false;  // not a power-up family: left alone
    // Reached only after one of the four families has started; an unknown tag has already returned
    // false above.
    return true;
}

BRAMBLE_COMPONENT(PowerUpScript) {}

}  // namespace game
