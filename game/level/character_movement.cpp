// The character's start-up and its physics step: ground check, running, jumping, lanes, the stomp
// and the magnet and lucky-blast fields.
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/run_report.h"
#include "engine/core/time.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/sprite_mesh_part.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/capsule_collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "game/level/camera2d_follow.h"
#include "game/level/character_controller_script.h"
#include "game/level/character_script.h"
#include "game/level/coin_script.h"
#include "game/level/large_coin_script.h"
#include "game/level/run_counts.h"
#include "game/level/speed_boost_script.h"
#include "game/state/game_manager.h"
#include "game/state/sound_manager.h"
#include "game/state/tags.h"

namespace game {

namespace {

// Physics layers of the two lanes and of the air.
constexpr int kLane1Layer = 13;
constexpr int kLane2Layer = 14;
// Worn from the first airborne step of Jumping until LaneCheck puts the character back on a lane's
// layer.
constexpr int kAirLayer = 16;

// How far below a monster's top the feet may have been before a step that lands on it (what a
// hopping monster rises in a frame and the physics lets bodies overlap).
constexpr float kStompReach = 0.05f;

// A cannon throws the character nose down by this much (degrees about the view axis).
constexpr float kCannonAttitude = -52;

// The magnet catches a coin mover: it flies to the character from now on.
template <class Mover>
void Catch(engine::GameObject& obj, float coinSpeed) {
    if (auto* mover = obj.GetComponent<Mover>()) {
        mover->coinSpeed = coinSpeed;
        // The flag is tested before it is set below, so a coin the field finds again on later
        // steps is counted once.
        if (!mover->isMagnetActive && obj.GetComponent<CoinScript>()) CountInReport("coinsCaughtByMagnet");
        mover->isMagnetActive = true;
    }
}

}  // namespace

void CharacterScript::Start() {
    InitializeVariables();
}

// Caches the components and resets the run's state. The defaults taken here are what later effects
// return to, so they must be read before anything changes speed, lens size or field radius.
void CharacterScript::InitializeVariables() {
    if (auto* body = gameObject().GetComponent<engine::Rigidbody2D>())
        rb = body->SelfRef<engine::Rigidbody2D>();
    if (auto* anim = gameObject().GetComponent<engine::Animator>())
        myAnim = anim->SelfRef<engine::Animator>();
    if (auto* cam = engine::Camera::main()) myCamera = cam->SelfRef<engine::Camera>();
    if (auto* controller = CharacterControllerScript::Find())
        controller_ = controller->SelfRef<CharacterControllerScript>();
    if (auto* source = gameObject().GetComponent<engine::AudioSource>())
        audio_ = source->SelfRef<engine::AudioSource>();
    if (auto* capsule = gameObject().GetComponent<engine::CapsuleCollider2D>())
        capsule_ = capsule->SelfRef<engine::CapsuleCollider2D>();

    // Keeps FixedUpdate out of Jumping until FollowCamera clears it.
    stopJump = true;
    playOnce = true;
    coinValue = 1;
    hasFireBallPowerUp = false;
    stopMove = false;
    // FixedUpdate does nothing while this is false; the controller's StartGame sets it once its
    // delay is over.
    gameStart = false;
    coinsCollected = 0;
    newRoutine = {};
    defaultSpeed = startingSpeed = speed;
    defaultClip = audio_ ? audio_->clip : nullptr;
    hitPS = controller_ ? controller_->hitPS : nullptr;
    defaultOrthoSize = myCamera ? myCamera->orthographicSize : 0;
    jumped = false;
    enterOnce = false;
    defaultFieldRadius = checkRadiusForMagneticField;
    int layer = gameObject().layer;
    // Zero means no lane is known yet, so the first landing sets the lane without counting as a
    // change.
    lane_ = layer == kLane1Layer || layer == kLane2Layer ? layer : 0;
    laneChanges = 0;
    if (capsule_) {
        characterColliderSize = capsule_->size;
        characterColliderOffset = capsule_->offset;
    }
}

engine::Vec2 CharacterScript::FeetNow() const {
    return (feetPos ? feetPos->transform() : transform()).Position().XY();
}

void CharacterScript::FixedUpdate() {
    if (GameManager::gamePaused || !gameStart) {
        feetBeforeStep_ = FeetNow();
        return;
    }

    // 1. Ground check at the feet.
    engine::Vec2 feet = FeetNow();
    engine::Collider2D* ground = engine::Physics2D::OverlapCircle(feet, checkRadius, WhatIsGround);
    if (!ground && inCannon && enterOnce) ground = LaunchLandingGround();
    isGrounded = ground != nullptr;

    // 2. Running.
    if (!stopMove) Run(ground);
    // 3. Jumping.
    if (!stopJump) Jumping();
    if (jumpReleased) {
        // A tap's release, held back until this step could take off.
        jumpReleased = false;
        jump = false;
        isJumping = false;
    }
    // 4. Stomping enemies (a powered character kills them on contact instead).
    if (!isPoweredUp && !hasSpeedBoost) StompCheck(feet);
    // 5, 6. Lucky-blast and magnet fields.
    FieldChecks();
    // Where the feet start the coming step (a contact that begins in it reads it).
    feetBeforeStep_ = FeetNow();
}

engine::Collider2D* CharacterScript::LaunchLandingGround() const {
    // Turned in flight, the feet may be off the ground while the body already lies on it: the
    // lowest point of the collider decides, once the fall has stopped.
    if (!capsule_ || !capsule_->isActiveAndEnabled() || Velocity().y > 0.01f) return nullptr;
    engine::Bounds2D b = capsule_->bounds();
    if (FeetNow().y - b.min.y < checkRadius) return nullptr;  // the feet reach whatever it reaches
    return engine::Physics2D::OverlapCircle({b.min.x + b.size.x / 2, b.min.y}, checkRadius, WhatIsGround);
}

// Sets the running speed on the ground only; in the air it just updates the animator and leaves
// the velocity to Jumping and the launches.
void CharacterScript::Run(engine::Collider2D* ground) {
    engine::Animator* anim = myAnim.get();
    if (!isGrounded) {
        if (anim) {
            anim->SetBool("isOnGround", false);
            anim->SetBool("isRunning", false);
        }
        return;
    }
    SetVelocity({speed, Velocity().y});
    if (anim) {
        anim->SetBool("isOnGround", true);
        anim->SetBool("isRunning", true);
    }
    if (auto* follow = Camera2DFollow::instance.get()) follow->smoothTime = 0.5f;
    // Jumping sets playOnce again for each jump or launch, so this block runs once per landing.
    // Clearing hitEnemy ends the extra jump a stomp allowed.
    if (playOnce) {
        playOnce = false;
        ChangeFace();
        hitEnemy = false;
    }
    // Landing on anything but a platform leaves the lane check due.
    if (jumped && ground && ground->gameObject().CompareTag(tags::platform)) {
        LaneCheck(ground->gameObject());
        jumped = false;
    }
}

// Handles a launch flight first and returns, so a jump press has no effect until the flight has
// ended. Otherwise it goes through take-off, hold and the grounded or airborne state, in that
// order.
void CharacterScript::Jumping() {
    engine::Animator* anim = myAnim.get();
    if (inCannon) {
        // Launch flight: the first grounded step restores rotation, speed and lens.
        if (isGrounded) {
            if (anim) anim->SetBool("isOnGround", true);
            if (enterOnce) {
                enterOnce = false;
                inCannon = false;
                transform().SetLocalRotation(0);
                // Undoes the speed SpringCharacter set, and the absolute value makes the character
                // run forward even if the default was negative.
                speed = std::fabs(defaultSpeed);
                SetLensSize(defaultOrthoSize);
            }
        } else {
            if (anim) anim->SetBool("isOnGround", false);
            if (!playOnce) {
                playOnce = true;
                jumped = true;
                if (anim) anim->SetBool("isJumping", true);
            }
        }
        return;
    }

    // Take-off: from the ground, or once in mid-air after a stomp or a speed boost.
    if (jump && (isGrounded || hitEnemy || gotSpeedBoost)) {
        if (anim) anim->SetTrigger("isTakeOff");
        // The zero horizontal speed is replaced by the hold block below in this same step whenever
        // jumpTime is above zero.
        SetVelocity({0, jumpForce});
        jumpTimeCount = jumpTime;
        if (GameManager::soundState && audio_) audio_->Play();
        if (jumpPS) jumpPS->Play();
        // Both mid-air permissions are used up together with the press, so one stomp or boost
        // gives a single extra jump.
        hitEnemy = false;
        jump = false;
        gotSpeedBoost = false;
        playOnce = true;
        isJumping = true;
        auto& jumps = engine::RunReport::Section("level")["jumps"];
        jumps = jumps.is_number() ? jumps.get<int>() + 1 : 1;
    }
    // Hold: the upward speed lasts while the touch is held, up to jumpTime.
    if (isJumping) {
        if (anim) anim->SetBool("isJumping", true);
        // The velocity is set before the time is deducted. With jumpTime 0.05 and a step of 0.02,
        // the count goes 0.05, 0.03, 0.01, giving three pushes including the take-off step; the
        // fourth step finds -0.01 and ends the hold.
        if (jumpTimeCount > 0) {
            SetVelocity({speed, jumpForce});
            playOnce = true;
            jumpTimeCount -= engine::Time::fixedDeltaTime();
        } else {
            isJumping = false;
        }
    }
    if (isGrounded) {
        if (anim) {
            anim->SetBool("isJumping", false);
            anim->SetBool("isRunning", true);
            anim->SetBool("isOnGround", true);
        }
    } else {
        if (anim) anim->SetBool("isOnGround", false);
        // Tells Run that the next platform landing needs a lane check, which also replaces the air
        // layer set here.
        jumped = true;
        gameObject().layer = kAirLayer;
    }
}

// Takes the lane from the platform's sorting layer and moves the character's drawing and
// collisions there together. A platform without a renderer, or on another sorting layer, leaves
// everything as it was.
void CharacterScript::LaneCheck(engine::GameObject& ground) {
    auto* renderer = ground.GetComponent<engine::SpriteRenderer>();
    if (!renderer) return;
    const char* characterLayer = nullptr;
    int physicsLayer = 0;
    if (renderer->sortingLayerName == "Platform_Layer1") {
        characterLayer = "Character_Layer1";
        physicsLayer = kLane2Layer;
    } else if (renderer->sortingLayerName == "Platform_Layer") {
        characterLayer = "Character_Layer";
        physicsLayer = kLane1Layer;
    } else {
        return;
    }
    for (auto* part : gameObject().GetComponentsInChildren<engine::SpriteMeshPart>())
        part->sortingLayerName = characterLayer;
    for (auto* ps : gameObject().GetComponentsInChildren<engine::ParticleSystem>())
        ps->sortingLayerName = characterLayer;
    gameObject().layer = physicsLayer;
    // Landing on Platform_Layer1 gives layer 14: coming from 13 adds one change, while coming from
    // 14 or from the unknown 0 adds none.
    if (lane_ != 0 && lane_ != physicsLayer) ++laneChanges;
    lane_ = physicsLayer;
}

bool CharacterScript::FromAbove(const engine::GameObject& enemy, float fallSpeed) const {
    // Decided from where the feet were before the step (or are now, at its top) and how fast they
    // close on the monster, so a landing counts however far one step carries the character.
    if (fallSpeed < 0) return false;  // rising past it, or it rises faster than the character
    const auto* box = enemy.GetComponent<engine::BoxCollider2D>();
    float top = box ? box->bounds().min.y + box->bounds().size.y : enemy.transform().Position().y;
    return std::max(feetBeforeStep_.y, FeetNow().y) >= top - kStompReach;
}

float CharacterScript::FallSpeedOnto(const engine::GameObject& enemy) const {
    float enemyVy = 0;
    if (const auto* enemyBody = enemy.GetComponent<engine::Rigidbody2D>()) enemyVy = enemyBody->Velocity().y;
    return enemyVy - Velocity().y;
}

void CharacterScript::StompCheck(engine::Vec2 feet) {
    engine::Collider2D* hit = engine::Physics2D::OverlapCircle(feet, checkRadius, WhatIsEnemy);
    if (!hit || !hit->gameObject().CompareTag(tags::enemy) || isGrounded) return;
    engine::GameObject& enemy = hit->gameObject();
    if (enemy.IsDestroying() || !FromAbove(enemy, FallSpeedOnto(enemy))) return;
    Stomp(enemy);
}

void CharacterScript::Stomp(engine::GameObject& enemy) {
    SetVelocity({speed, 1.5f * jumpForce});
    hitEnemy = true;
    if (hitPS) {
        hitPS->transform().SetPosition(enemy.transform().Position());
        hitPS->Play();
    }
    SoundManager::Effect(hitEnemySound);
    if (auto* controller = Controller()) {
        score += controller->scoreForHittingEachEnemy;
        controller->ShowScore(score);
    }
    if (!enemy.IsDestroying()) CountInReport("monstersStomped");
    engine::Engine::Get().Destroy(&enemy);
}

// Both fields are centred on the same point but use their own radius and layer mask, and both can
// act in one step.
void CharacterScript::FieldChecks() {
    engine::Vec2 field = (fieldPos ? fieldPos->transform() : transform()).Position().XY();
    if (luckyBlastOn) {
        engine::Collider2D* c = engine::Physics2D::OverlapCircle(field, checkRadiusForCoinConversionField,
                                                                 WhatIsCoinConversionField);
        if (c && c->gameObject().CompareTag(tags::coin))
            if (auto* controller = Controller()) controller->ConvertCoins(c->gameObject());
    }
    if (magneticPowerActive) {
        // One query, so at most one object is caught per step.
        engine::Collider2D* c =
            engine::Physics2D::OverlapCircle(field, checkRadiusForMagneticField, WhatIsMagneticField);
        if (!c) return;
        engine::GameObject& obj = c->gameObject();
        if (obj.CompareTag(tags::largeCoin))
            Catch<LargeCoinScript>(obj, coinSpeedTowardsCharacter);
        else if (obj.CompareTag(tags::speedBoost))
            Catch<SpeedBoostScript>(obj, coinSpeedTowardsCharacter);
        else if (obj.CompareTag(tags::coin) || obj.CompareTag(tags::coinX2) || obj.CompareTag(tags::coinX5))
            Catch<CoinScript>(obj, coinSpeedTowardsCharacter);
    }
}

void CharacterScript::ShootCharacter() {
    // The launch sets the attitude: a cannon that catches the character in flight does not
    // turn it further.
    transform().SetLocalRotation(kCannonAttitude);
    SetLensSize(setOrthoSizeOfCamera);
    SetVelocity({cannonSpeed, cannonForce});
    enterOnce = true;
    inCannon = true;
}

// Launches like ShootCharacter but without the tilt, and also raises speed itself, so Run would
// use cannonSpeed until Jumping restores the default on landing.
void CharacterScript::SpringCharacter() {
    SetLensSize(setOrthoSizeOfCamera);
    speed = cannonSpeed;
    SetVelocity({cannonSpeed, cannonForce});
    enterOnce = true;
    inCannon = true;
}

void CharacterScript::ChangeFace() {
    SetFaces(false);
}

// A release passed here ends both the pending press and the hold at once, unlike jumpReleased,
// which waits for the next physics step.
void CharacterScript::CallForJump(bool isJump) {
    jump = isJump;
    if (!isJump) isJumping = false;
}

void CharacterScript::FollowCamera() {
    stopJump = false;
}

}  // namespace game
