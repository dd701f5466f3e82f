#include "game/level/coin_script.h"

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "game/level/character_controller_script.h"

namespace game {

namespace {

// Closes the fraction `coinSpeed` x frame time of the way to `goal`: never overshoots.
void FlyTowards(engine::Transform& t, engine::Vec3 goal, float coinSpeed) {
    t.SetPosition(engine::Lerp(t.Position(), goal, coinSpeed * engine::Time::deltaTime()));
}

// Coins and speed boosts aim a little above the character's position.
engine::Vec3 AboveFeet(engine::GameObject& player) {
    engine::Vec3 p = player.transform().Position();
    return {p.x, p.y + 0.5f, 0};
}

}  // namespace

void CoinScript::Start() {
    player = CharacterControllerScript::FindPlayer();
}

void CoinScript::Update() {
    if (isMagnetActive && player) FlyTowards(transform(), AboveFeet(*player), coinSpeed);
}

void SpeedBoostScript::Start() {
    player = CharacterControllerScript::FindPlayer();
}

void SpeedBoostScript::Update() {
    if (isMagnetActive && player) FlyTowards(transform(), AboveFeet(*player), coinSpeed);
}

void LargeCoinScript::Start() {
    player = CharacterControllerScript::FindPlayer();
    engine::Vec3 p = transform().Position();
    engine::Tween::Move(gameObject(), {p.x, maxHeight, 0}, bounceSpeed).SetLoops(-1);
}

void LargeCoinScript::Update() {
    if (!isMagnetActive) return;
    if (!doOnce) {
        engine::Tween::Pause(gameObject());
        doOnce = true;
    }
    if (player) FlyTowards(transform(), player->transform().Position(), coinSpeed);
}

BRAMBLE_COMPONENT(CoinScript) {
    r.Field("coinSpeed", &CoinScript::coinSpeed).Field("isMagnetActive", &CoinScript::isMagnetActive);
}

BRAMBLE_COMPONENT(SpeedBoostScript) {
    r.Field("coinSpeed", &SpeedBoostScript::coinSpeed)
        .Field("isMagnetActive", &SpeedBoostScript::isMagnetActive);
}

BRAMBLE_COMPONENT(LargeCoinScript) {
    r.Field("maxHeight", &LargeCoinScript::maxHeight)
        .Field("bounceSpeed", &LargeCoinScript::bounceSpeed)
        .Field("coinSpeed", &LargeCoinScript::coinSpeed)
        .Field("isMagnetActive", &LargeCoinScript::isMagnetActive);
}

}  // namespace game
