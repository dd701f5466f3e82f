/*
 * Runs an enemy in one of two modes chosen by isStill. A still monster loops: MonsterJump waits,
 * Hop tweens up and down, and the end of the fall starts MonsterJump again. A walking monster is
 * driven by FixedUpdate, using the body and character that Start looks up.
 */
#include "game/level/monster_script.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/tween/tween.h"
#include "game/level/character_controller_script.h"
#include "game/level/character_script.h"
#include "game/state/game_manager.h"

namespace game {

namespace {

// A walking monster waits until the character is this close.
constexpr float kWakeDistance = 12;

}  // namespace

void MonsterScript::Start() {
    if (auto* body = gameObject().GetComponent<engine::Rigidbody2D>())
        rb = body->SelfRef<engine::Rigidbody2D>();
    moveMonster = true;
    myCharacter = CharacterControllerScript::FindPlayer();
    if (isStill) StartCoroutine(MonsterJump());
}

void MonsterScript::OnTouched(CharacterScript& character, const engine::Collision2D& collision) {
    character.HitEnemy(collision);
}

engine::Task MonsterScript::MonsterJump() {
    co_await engine::WaitForSeconds{delayTime};
    Hop();
}

void MonsterScript::Hop() {
    engine::Vec3 p = transform().Position();
    // The rise takes 0.15 less than the fall, so gameSpeed must exceed 0.15 to give it a positive
    // duration. The callbacks hold a Ref and test it, because the monster may be destroyed
    // mid-hop.
    engine::Tween::Move(gameObject(), {p.x, p.y + 0.2f, 0}, GameManager::gameSpeed - 0.15f)
        .OnComplete([self = SelfRef<MonsterScript>()] {
            auto* m = self.get();
            if (!m) return;
            engine::Vec3 top = m->transform().Position();
            engine::Tween::Move(m->gameObject(), {top.x, top.y - 0.2f, 0}, GameManager::gameSpeed)
                .OnComplete([self] {
                    if (auto* again = self.get()) again->StartCoroutine(again->MonsterJump());
                });
        });
}

void MonsterScript::FixedUpdate() {
    if (GameManager::gamePaused || isStill || !moveMonster) return;
    if (!myCharacter) return;
    engine::Vec3 d = myCharacter->transform().Position() - transform().Position();
    // Tested on every physics step: beyond 12 units neither the velocity nor the minX check below
    // is reached.
    if (d.Length() > kWakeDistance) return;
    // Only x is imposed; the body keeps its own vertical velocity, so walking does not cancel a
    // fall.
    if (rb) rb->SetVelocity({speed, rb->Velocity().y});
    if (transform().LocalPosition().x <= minX) {
        moveMonster = false;
        engine::Engine::Get().Destroy(&gameObject());
    }
}

BRAMBLE_COMPONENT(MonsterScript) {
    r.Field("isStill", &MonsterScript::isStill)
        .Field("delayTime", &MonsterScript::delayTime)
        .Field("minX", &MonsterScript::minX)
        .Field("speed", &MonsterScript::speed);
}

}  // namespace game
