/*
 * Bobs a coin with an endless tween until the magnet flag is set, then moves it towards the
 * character itself. Start finds the character and sets up the tween; Update does nothing until
 * isMagnetActive is true and then takes over the position. OnTaken hands the coin to the
 * character.
 */
#include "game/level/large_coin_script.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/tween/tween.h"
#include "game/level/character_controller_script.h"
#include "game/level/character_script.h"
#include "game/level/magnet_follower.h"

namespace game {

void LargeCoinScript::Start() {
    player = CharacterControllerScript::FindPlayer();
    engine::Vec3 p = transform().Position();
    if (bobHeight > 0) maxHeight = p.y + bobHeight;
    // Written as a negation so that a NaN duration is refused too. With bobHeight 0 the maxHeight
    // already set stands, and it may equal the starting y.
    if (!(bounceSpeed > 0) || maxHeight == p.y) {
        engine::Log::Warning("Large coin \"" + gameObject().name + "\" at x " + std::to_string(p.x) +
                             " does not bob (bounceSpeed " + std::to_string(bounceSpeed) + ", maxHeight " +
                             std::to_string(maxHeight) + "): it stays still");
        return;
    }
    engine::Tween::Move(gameObject(), {p.x, maxHeight, 0}, bounceSpeed).SetLoops(-1);
}

void LargeCoinScript::Update() {
    if (!isMagnetActive) return;
    if (!doOnce) {
        // The tween moves the same object, so it has to stop before the coin flies; doOnce limits
        // this to the first frame.
        engine::Tween::Pause(gameObject());
        doOnce = true;
    }
    // Unlike coins, straight at the character's position.
    if (player) FlyTowards(transform(), player->transform().Position(), coinSpeed);
}

bool LargeCoinScript::OnTaken(CharacterScript& character) {
    character.LargeCoin(gameObject());
    return true;
}

BRAMBLE_COMPONENT(LargeCoinScript) {
    r.Field("maxHeight", &LargeCoinScript::maxHeight)
        .Field("bounceSpeed", &LargeCoinScript::bounceSpeed)
        .Field("bobHeight", &LargeCoinScript::bobHeight)
        .Field("coinSpeed", &LargeCoinScript::coinSpeed)
        .Field("isMagnetActive", &LargeCoinScript::isMagnetActive);
}

}  // namespace game
