#include "game/level/coin_script.h"

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "game/level/character_controller_script.h"
#include "game/level/character_script.h"
#include "game/state/tags.h"

namespace game {

namespace {

// Closes the fraction `coinSpeed` x frame time of the way to `goal`: never overshoots.
void FlyTowards(engine::Transform& t, engine::Vec3 goal, float coinSpeed) {
    t.SetPosition(engine::Lerp(t.Position(), goal, coinSpeed * engine::Time::deltaTime()));
}

}  // namespace

void MagnetFollower::Start() {
    player = CharacterControllerScript::FindPlayer();
}

void MagnetFollower::Update() {
    if (!isMagnetActive || !player) return;
    // Coins and speed boosts aim a little above the character's position.
    engine::Vec3 p = player->transform().Position();
    FlyTowards(transform(), {p.x, p.y + 0.5f, 0}, coinSpeed);
}

bool CoinScript::OnTaken(CharacterScript& character) {
    engine::GameObject& coin = gameObject();
    if (coin.CompareTag(tags::coin))
        character.TakeCoin(coin, 1);
    else if (coin.CompareTag(tags::coinX2))
        character.TakeCoin(coin, 2);
    else if (coin.CompareTag(tags::coinX5))
        character.TakeCoin(coin, 5);
    else if (coin.CompareTag(tags::speedBoostCoin)) {
        character.speed = character.defaultSpeed = character.speed + character.speedIncreaseInSpeedBoost;
        character.TakeCoin(coin, 15);
    } else
        return false;  // a coin mover under another tag is not a coin
    return true;
}

bool SpeedBoostScript::OnTaken(CharacterScript& character) {
    character.SpeedBoost(gameObject());
    return true;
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

bool LargeCoinScript::OnTaken(CharacterScript& character) {
    character.LargeCoin(gameObject());
    return true;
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
