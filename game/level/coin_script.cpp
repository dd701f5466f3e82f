/*
 * Decides what a taken coin is worth from its object's tag, not from a stored value. MapScript
 * upgrades coins by changing that tag, so a converted coin pays its new worth with no change here.
 */
#include "game/level/coin_script.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "game/level/character_script.h"
#include "game/state/tags.h"

namespace game {

bool CoinScript::OnTaken(CharacterScript& character) {
    engine::GameObject& coin = gameObject();
    if (coin.CompareTag(tags::coin)) {
        character.TakeCoin(coin, 1);
    } else if (coin.CompareTag(tags::coinX2)) {
        character.TakeCoin(coin, 2);
    } else if (coin.CompareTag(tags::coinX5)) {
        character.TakeCoin(coin, 5);
    } else if (coin.CompareTag(tags::speedBoostCoin)) {
        // Raises both speeds, so a later reset to defaultSpeed keeps the gain: speed 6 with an
        // increase of 2 sets both to 8.
        character.speed = character.defaultSpeed = character.speed + character.speedIncreaseInSpeedBoost;
        character.TakeCoin(coin, 15);
    } else {
        return false;  // a coin mover under another tag is not a coin
    }
    return true;
}

BRAMBLE_COMPONENT(CoinScript) {
    r.Field("coinSpeed", &CoinScript::coinSpeed).Field("isMagnetActive", &CoinScript::isMagnetActive);
}

}  // namespace game
