// Triggers of the character: the finish, coins, stars, balloons, launches and camera zones.
// The power-ups and speed boosts are in character_power_ups.cpp.
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/level/cannon_script.h"
#include "game/level/character_controller_script.h"
#include "game/level/character_script.h"
#include "game/state/game_manager.h"
#include "game/state/sound_manager.h"

namespace game {

namespace {

void PlayEffect(const std::shared_ptr<engine::AudioClip>& clip) {
    if (auto* sound = SoundManager::instance.get()) sound->PlayEffect(clip);
}

}  // namespace

void CharacterScript::OnTriggerEnter2D(engine::Collider2D& otherCollider) {
    engine::GameObject& other = otherCollider.gameObject();
    CharacterControllerScript* controller = Controller();
    bool destroy = true;
    if (other.CompareTag("endCollider")) {
        Finish();
        destroy = false;
    } else if (other.CompareTag("coin")) {
        coinValue = 1;
        AddCoin(other);
    } else if (other.CompareTag("coinX2")) {
        coinValue = 2;
        AddCoin(other);
    } else if (other.CompareTag("coinX5")) {
        coinValue = 5;
        AddCoin(other);
    } else if (other.CompareTag("speedBoostCoin")) {
        coinValue = 15;
        speed = defaultSpeed = speed + speedIncreaseInSpeedBoost;
        AddCoin(other);
    } else if (other.CompareTag("star")) {
        PickupEffectAt(other);
        PlayEffect(starGetSound);
        if (controller) {
            controller->ShowCollectedStar(other);
            score += controller->scoreForGettingEachStar;
            controller->ShowScore(score);
        }
    } else if (other.CompareTag("balloon")) {
        if (balloonPS) {
            engine::Vec3 p = transform().Position();
            balloonPS->transform().SetPosition({p.x, p.y + 0.5f, 0});
            balloonPS->Play();
        }
        PlayEffect(balloonPopSound);
        if (controller) {
            score += controller->scoreForPopingEachBalloon;
            controller->ShowScore(score);
        }
    } else if (other.CompareTag("magnetPowerUp")) {
        Magnet(other);
    } else if (other.CompareTag("bigPotion")) {
        BigPotion(other);
    } else if (other.CompareTag("luckyBlast")) {
        LuckyBlast(other);
    } else if (other.CompareTag("fireball")) {
        Fireball(other);
    } else if (other.CompareTag("speedBoost")) {
        SpeedBoost(other);
    } else if (other.CompareTag("stopTrigger")) {
        if (controller) {
            controller->ShowTimerPanel();
            controller->stopGame = true;
        }
        ClearCameraFollow();
        destroy = false;
    } else if (other.CompareTag("cannon")) {
        Cannon(other);
        destroy = false;
    } else if (other.CompareTag("screamSound")) {
        if (audio_) {
            audio_->clip = screamSound;
            audio_->pitch = 1.3f;
            audio_->Play();
        }
        ClearCameraFollow();
        destroy = false;
    } else if (other.CompareTag("largeCoin")) {
        engine::Log::Info("Large Coin");
        PickupEffectAt(other);
        PlayEffect(coinGetSound);
        if (controller) {
            score += controller->scoreForGettingLargeCoin;
            controller->ShowScore(score);
        }
    } else if (other.CompareTag("obstacle")) {
        // Reached only while obstacles are triggers (powered); breaking removes it.
        if (controller) {
            score += controller->scoreForDestroyingObstacles;
            controller->ShowScore(score);
            controller->BreakObstacle(other);
        }
        destroy = false;
    } else if (other.CompareTag("CameraFollow")) {
        stopJump = false;
        destroy = false;
    } else {
        destroy = false;
    }
    if (destroy) engine::Engine::Get().Destroy(&other);
}

void CharacterScript::AddCoin(engine::GameObject& tmp) {
    PickupEffectAt(tmp);
    PlayEffect(coinGetSound);
    CharacterControllerScript* controller = Controller();
    score += (controller ? controller->scoreForGettingEachCoin : 0) * coinValue;
    coinsCollected += coinValue;
    if (controller) {
        controller->ShowCoinsCollect(coinsCollected);
        controller->ShowScore(score);
    }
}

void CharacterScript::Finish() {
    gameStart = false;
    SetVelocity({0, Velocity().y});
    if (rb) rb->SetBodyType(engine::RigidbodyType2D::Static);
    if (myAnim) myAnim->SetEnabled(false);
    if (auto* music = engine::Engine::Get().Find("BGMusic"))
        if (auto* source = music->GetComponent<engine::AudioSource>()) source->volume = 0;
    PlayEffect(winSound);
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
    isPoweredUp = false;
    hasSpeedBoost = false;
    TrailOff();
    ScaleBack(GameManager::gameSpeed - 0.25f);
    StopAllCoroutines();
    if (auto* controller = Controller()) {
        controller->DontShowPowerUp();
        controller->CannonBlast(cannon);
        controller->ChangeOstaclesCollidersToTriggers(false);
    }
    if (auto* values = cannon.GetComponent<CannonScript>()) {
        cannonSpeed = values->cannonSpeed;
        cannonForce = values->cannonForce;
    }
    if (engine::Transform* point = cannon.transform().GetChild(0)) transform().SetPosition(point->Position());
    ShootCharacter();
}

}  // namespace game
