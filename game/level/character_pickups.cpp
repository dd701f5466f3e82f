// Triggers of the character: the actors that own their reaction (coins, power-ups, cannons),
// then the finish, stars, balloons and camera zones.
// The power-ups and speed boosts are in character_power_ups.cpp.
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/level/cannon_script.h"
#include "game/level/character_contact.h"
#include "game/level/character_controller_script.h"
#include "game/level/character_script.h"
#include "game/level/run_counts.h"
#include "game/state/game_manager.h"
#include "game/state/sound_manager.h"
#include "game/state/tags.h"

namespace game {

// Handles one trigger contact. An actor's own hook comes first; otherwise the tags are tried in
// order and the first match wins. `destroy` starts true, so the star and balloon branches are
// removed at the end simply by leaving it alone, while the other branches, an unknown tag
// included, clear it.
void CharacterScript::OnTriggerEnter2D(engine::Collider2D& otherCollider) {
    engine::GameObject& other = otherCollider.gameObject();
    // Coins, power-ups, speed boosts and cannons own their reaction.
    if (auto* actor = other.GetComponent<CharacterContact>()) {
        // The hook's result decides whether the object goes. Returning either way keeps the tag
        // branches below from reacting to the same object a second time.
        if (actor->OnTaken(*this)) engine::Engine::Get().Destroy(&other);
        return;
    }
    // May be null. A star or balloon then still plays its sound and is removed, but gives no
    // points, since the amounts are held by the controller.
    CharacterControllerScript* controller = Controller();
    bool destroy = true;
    if (other.CompareTag(tags::endCollider)) {
        Finish();
        destroy = false;
    } else if (other.CompareTag(tags::star)) {
        PickupEffectAt(other);
        SoundManager::Effect(starGetSound);
        if (controller) {
            controller->ShowCollectedStar(other);
            score += controller->scoreForGettingEachStar;
            controller->ShowScore(score);
        }
    } else if (other.CompareTag(tags::balloon)) {
        if (balloonPS) {
            engine::Vec3 p = transform().Position();
            // The burst appears half a unit above the character, not at the balloon: at (3, 2) it
            // plays at (3, 2.5).
            balloonPS->transform().SetPosition({p.x, p.y + 0.5f, 0});
            balloonPS->Play();
        }
        SoundManager::Effect(balloonPopSound);
        if (controller) {
            score += controller->scoreForPopingEachBalloon;
            controller->ShowScore(score);
        }
    } else if (other.CompareTag(tags::stopTrigger)) {
        if (controller) {
            controller->ShowTimerPanel();
            controller->stopGame = true;
        }
        ClearCameraFollow();
        destroy = false;
    } else if (other.CompareTag(tags::screamSound)) {
        if (audio_) {
            // This is the source that Jumping plays for a take-off, so clip and pitch stay changed
            // for later plays until something sets them back. defaultClip still holds the clip
            // found at start.
            audio_->clip = screamSound;
            audio_->pitch = 1.3f;
            audio_->Play();
        }
        ClearCameraFollow();
        LetCameraLoseSight();
        destroy = false;
    } else if (other.CompareTag(tags::obstacle)) {
        // Reached only while obstacles are triggers (powered); breaking removes it.
        if (controller) {
            score += controller->scoreForDestroyingObstacles;
            controller->ShowScore(score);
            controller->BreakObstacle(other);
        }
        destroy = false;
    } else if (other.CompareTag(tags::CameraFollow)) {
        // Same effect as FollowCamera(): FixedUpdate skips Jumping while stopJump is set, and
        // InitializeVariables sets it.
        stopJump = false;
        destroy = false;
    } else {
        destroy = false;
    }
    if (destroy) engine::Engine::Get().Destroy(&other);
}

void CharacterScript::TakeCoin(engine::GameObject& coin, int value) {
    CountInReport("coinsCaught");
    // Must be set before AddCoin, which multiplies by it.
    coinValue = value;
    AddCoin(coin);
}

void CharacterScript::LargeCoin(engine::GameObject& coin) {
    engine::Log::Info("Large Coin");
    PickupEffectAt(coin);
    SoundManager::Effect(coinGetSound);
    if (auto* controller = Controller()) {
        score += controller->scoreForGettingLargeCoin;
        controller->ShowScore(score);
    }
}

void CharacterScript::AddCoin(engine::GameObject& tmp) {
    PickupEffectAt(tmp);
    SoundManager::Effect(coinGetSound);
    CharacterControllerScript* controller = Controller();
    // With 10 points per coin and a coinValue of 5, score rises by 50 and coinsCollected by 5.
    // Without a controller the points are 0, but the coins still count.
    score += (controller ? controller->scoreForGettingEachCoin : 0) * coinValue;
    coinsCollected += coinValue;
    if (controller) {
        controller->ShowCoinsCollect(coinsCollected);
        controller->ShowScore(score);
    }
}

void CharacterScript::Finish() {
    // From here FixedUpdate returns early, so running, jumping, stomps and fields all stop.
    gameStart = false;
    SetVelocity({0, Velocity().y});
    if (rb) rb->SetBodyType(engine::RigidbodyType2D::Static);
    if (myAnim) myAnim->SetEnabled(false);
    if (auto* music = engine::Engine::Get().Find("BGMusic"))
        if (auto* source = music->GetComponent<engine::AudioSource>()) source->volume = 0;
    SoundManager::Effect(winSound);
    // Has to come before WaitForEnd is started below, or it would cancel that too.
    StopAllCoroutines();
    if (auto* sound = SoundManager::instance.get()) sound->StopLoop();
    StopEffects();
    ScaleBack(GameManager::gameSpeed);
    TrailOff();
    speedTime = 0;
    if (auto* controller = Controller()) controller->ReportOutcome("finished");
    StartCoroutine(WaitForEnd());
}

void CharacterScript::Cannon(engine::GameObject& cannon) {
    // The launch stops every timer, so the power-up it cuts short ends here too.
    bool poweredUp = isPoweredUp || magneticPowerActive || luckyBlastOn || bigPowerOn || hasFireBallPowerUp;
    isPoweredUp = false;
    hasSpeedBoost = false;
    TrailOff();
    ScaleBack(GameManager::gameSpeed - 0.25f);
    // Ends the timer steps before EndPowerUp, so none of them can act on a power-up that is
    // already over.
    StopAllCoroutines();
    if (poweredUp) EndPowerUp();
    if (auto* controller = Controller()) {
        controller->DontShowPowerUp();
        controller->CannonBlast(cannon);
        controller->ChangeOstaclesCollidersToTriggers(false);
    }
    if (auto* values = cannon.GetComponent<CannonScript>()) {
        // Read before ShootCharacter uses them. A cannon without a CannonScript launches with the
        // values left by the previous launch.
        cannonSpeed = values->cannonSpeed;
        cannonForce = values->cannonForce;
    }
    // Moves the character to the cannon's first child before the launch; without a child it starts
    // from where it is.
    if (engine::Transform* point = cannon.transform().GetChild(0)) transform().SetPosition(point->Position());
    ShootCharacter();
}

}  // namespace game
