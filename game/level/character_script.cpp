// Steps the character's handlers share, and its registration for content.
#include <cmath>

#include "engine/core/registry.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/sprite_mesh_part.h"
#include "engine/fx/trail_renderer.h"
#include "engine/fx/virtual_camera.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "game/level/camera2d_follow.h"
#include "game/level/character_controller_script.h"
#include "game/level/character_script.h"

namespace game {

namespace {

// Switches the renderers of one face on or off.
void ShowFace(engine::Transform* face, bool on) {
    // A missing face is skipped. Only renderers on the face object itself are switched, not those
    // on its children, and the object stays active.
    if (!face) return;
    for (auto* part : face->gameObject().GetComponents<engine::SpriteMeshPart>()) part->SetEnabled(on);
    for (auto* sprite : face->gameObject().GetComponents<engine::SpriteRenderer>()) sprite->SetEnabled(on);
}

}  // namespace

// Relies on the hierarchy: child 0 of the character holds the faces, with the hit face as its
// child 0 and the running face as its child 1. They get opposite values, so SetFaces(false) hides
// the first and shows the second. Reordering these children in content would swap or lose the
// faces.
void CharacterScript::SetFaces(bool hit) {
    engine::Transform* faces = transform().GetChild(0);
    if (!faces) return;
    ShowFace(faces->GetChild(0), hit);
    ShowFace(faces->GetChild(1), !hit);
}

// Does nothing without a body, so callers need no check of their own.
void CharacterScript::SetVelocity(engine::Vec2 v) {
    if (rb) rb->SetVelocity(v);
}

engine::Vec2 CharacterScript::Velocity() const {
    return rb ? rb->Velocity() : engine::Vec2{};
}

// Writes to the virtual camera, while defaultOrthoSize, restored on landing, is read from the main
// camera at start. The two sizes must agree at start for a landing to bring back the same view.
void CharacterScript::SetLensSize(float size) {
    if (auto* vcam = cameraWork ? cameraWork->GetComponent<engine::VirtualCamera>() : nullptr)
        vcam->orthographicSize = size;
}

void CharacterScript::ClearCameraFollow() {
    if (auto* vcam = cameraWork ? cameraWork->GetComponent<engine::VirtualCamera>() : nullptr)
        vcam->follow = nullptr;
}

// Separate from ClearCameraFollow because a stop trigger clears only the follow target, while the
// scream trigger clears both.
void CharacterScript::LetCameraLoseSight() {
    if (auto* vcam = cameraWork ? cameraWork->GetComponent<engine::VirtualCamera>() : nullptr)
        vcam->keepInView = nullptr;
}

// Stops particles only. Flags and speed stay as they are; for the fireball, FireballStop resets
// those.
void CharacterScript::StopEffects() {
    if (fireballPS) fireballPS->Stop();
    if (powerPS) powerPS->Stop();
}

void CharacterScript::FireballStop() {
    // Without this guard, a call with no fireball active would overwrite a speed gained in another
    // way, for example 9 back to a defaultSpeed of 6.
    if (!hasFireBallPowerUp) return;
    if (fireballPS) fireballPS->Stop();
    hasFireBallPowerUp = false;
    // The absolute value keeps the run going right even if defaultSpeed is negative: -6 gives 6.
    speed = std::fabs(defaultSpeed);
}

void CharacterScript::ScaleBack(float seconds) {
    // Tweens to a scale of 1 over `seconds` rather than at once, so the character's normal scale
    // is taken to be 1.
    engine::Tween::Scale(gameObject(), 1.0f, seconds);
}

void CharacterScript::TrailOff() {
    if (auto* trail = speedTrail.get()) {
        // Both the length and the renderer are switched off, so whoever starts a trail again has
        // to set its time as well as enable it.
        trail->time = 0;
        trail->SetEnabled(false);
    }
}

void CharacterScript::PowerUpShown(engine::GameObject& pickup) {
    if (auto* controller = Controller()) {
        controller->ShowPowerUp(pickup);
        score += controller->scoreForGettingEachPowerUp;
        controller->ShowScore(score);
    }
}

// Moves one shared particle system to the pickup. As the effect is not part of the pickup, it can
// play on after the pickup is destroyed.
void CharacterScript::PickupEffectAt(engine::GameObject& x) {
    if (!coinGetPS) return;
    coinGetPS->transform().SetPosition(x.transform().Position());
    coinGetPS->Play();
}

// Uses the reference cached at start and searches again only when that is empty. The result of the
// search is not stored, and it can still be null, so callers check it.
CharacterControllerScript* CharacterScript::Controller() const {
    if (auto* c = controller_.get()) return c;
    return CharacterControllerScript::Find();
}

// Null when there is no camera or when the camera's object carries no Camera2DFollow.
Camera2DFollow* CharacterScript::MainFollow() const {
    engine::Camera* cam = myCamera ? myCamera.get() : engine::Camera::main();
    return cam ? cam->gameObject().GetComponent<Camera2DFollow>() : nullptr;
}

// Binds content to the class by name. These strings are the keys, so renaming one breaks content
// that uses it, even if the C++ member keeps its name. Run-time state such as score,
// coinsCollected and hitPS is not registered; hitPS, for one, is filled in by InitializeVariables.
// The methods at the end are registered so that they can be called by name, as a control does with
// CallForJump and an animation event with FollowCamera.
BRAMBLE_COMPONENT(CharacterScript) {
    using C = CharacterScript;
    r.Field("jumpForce", &C::jumpForce)
        .Field("jumpTime", &C::jumpTime)
        .Field("speedTimer", &C::speedTimer)
        .Field("bigTimer", &C::bigTimer)
        .Field("luckyBlastTimer", &C::luckyBlastTimer)
        .Field("fireballTimer", &C::fireballTimer)
        .Field("fireballSpeed", &C::fireballSpeed)
        .Field("speed", &C::speed)
        .Field("speedIncreaseInSpeedBoost", &C::speedIncreaseInSpeedBoost)
        .Field("coinSpeedTowardsCharacter", &C::coinSpeedTowardsCharacter)
        .Field("feetPos", &C::feetPos)
        .Field("fieldPos", &C::fieldPos)
        .Field("checkRadius", &C::checkRadius)
        .Field("checkRadiusForMagneticField", &C::checkRadiusForMagneticField)
        .Field("checkRadiusForCoinConversionField", &C::checkRadiusForCoinConversionField)
        .Field("WhatIsGround", &C::WhatIsGround)
        .Field("WhatIsMagneticField", &C::WhatIsMagneticField)
        .Field("WhatIsCoinConversionField", &C::WhatIsCoinConversionField)
        .Field("WhatIsEnemy", &C::WhatIsEnemy)
        .Field("magneticFieldTimer", &C::magneticFieldTimer)
        .Field("increaseSpeedByMultiple", &C::increaseSpeedByMultiple)
        .Field("scaleMe", &C::scaleMe)
        .Field("setOrthoSizeOfCamera", &C::setOrthoSizeOfCamera)
        .Field("characterHitImage", &C::characterHitImage)
        .Field("hitEnemySound", &C::hitEnemySound)
        .Field("hitByEnemySound", &C::hitByEnemySound)
        .Field("wrongSound", &C::wrongSound)
        .Field("winSound", &C::winSound)
        .Field("screamSound", &C::screamSound)
        .Field("wallHitSound", &C::wallHitSound)
        .Field("coinGetSound", &C::coinGetSound)
        .Field("starGetSound", &C::starGetSound)
        .Field("GetPowerUpSound", &C::GetPowerUpSound)
        .Field("balloonPopSound", &C::balloonPopSound)
        .Field("speedSound", &C::speedSound)
        .Field("fireballSound", &C::fireballSound)
        .Field("jumpPS", &C::jumpPS)
        .Field("coinGetPS", &C::coinGetPS)
        .Field("balloonPS", &C::balloonPS)
        .Field("powerPS", &C::powerPS)
        .Field("blueSmoke", &C::blueSmoke)
        .Field("fireballPS", &C::fireballPS)
        .Field("trailList", &C::trailList)
        .Field("cameraWork", &C::cameraWork)
        .Method("ChangeFace", &C::ChangeFace)
        .Method("CallForJump", &C::CallForJump)
        .Method("FollowCamera", &C::FollowCamera)
        .Method("SpringCharacter", &C::SpringCharacter)
        .Method("ShootCharacter", &C::ShootCharacter)
        .Method("GameOver", &C::GameOver)
        .Method("GameoverForBorderHit", &C::GameoverForBorderHit);
}

}  // namespace game
