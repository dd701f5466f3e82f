// The character's timed tasks: rebound recovery, the power-up and speed-boost timers, the end wait.
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/trail_renderer.h"
#include "engine/physics/capsule_collider2d.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "game/level/camera2d_follow.h"
#include "game/level/character_controller_script.h"
#include "game/level/character_script.h"
#include "game/state/game_manager.h"
#include "game/state/sound_manager.h"

namespace game {

// Drives the character's delayed steps as tasks: the return to running after a rebound, the
// power-up and speed-boost countdowns, and the pause before the completion popup. Each countdown
// task does one step, waits, then starts a new task for the next step, so the handle kept in
// newRoutine1 (power-up) or newRoutine (speed boost) changes with every step. The two countdowns
// meet in the obstacle colliders: the boost's end leaves them as triggers while bigPowerOn is set,
// and EndPowerUp turns them back.
engine::Task CharacterScript::StartMove() {
    co_await engine::WaitForSeconds{1.0f};
    speed = 0;
    if (capsule_) {
        capsule_->SetOffset(characterColliderOffset);
        capsule_->SetSize(characterColliderSize);
    }
    if (myAnim) myAnim->SetBool("isRebound", false);
    SetFaces(false);
    if (myAnim) myAnim->Play("brambleRunningAnimation");
    stopJump = false;
    if (auto* controller = Controller()) controller->stopGame = false;
    // stopGame is already false here, but speed stays 0 for this half second, so the character
    // moves off 1.5 s after the task began.
    co_await engine::WaitForSeconds{0.5f};
    speed = std::fabs(defaultSpeed);
}

// One step of the power-up countdown. The end is tested before the wait, so the step that finds
// powerTime at 0 or below calls EndPowerUp and starts no successor. With timeSpree 10 the warning
// begins once powerTime is 5 or less.
engine::Task CharacterScript::StartTimer() {
    // From half time on, every step ticks; the picture starts its warning once.
    if (powerTime <= 0.5f * timeSpree) {
        if (auto* controller = Controller()) controller->TurnOnTimerSound();
        // Latches the warning for the current power-up; EndPowerUp clears it so that the next one
        // warns again.
        if (!enableOnce) {
            enableOnce = true;
            if (auto* controller = Controller()) controller->AnimatePowerUpImage();
            if (fireballPS) {
                float d = engine::Time::deltaTime();
                engine::Vec3 s = fireballPS->transform().LocalScale();
                fireballPS->transform().SetLocalScale({s.x - d, s.y - d, s.z - d});
            }
        }
    }

    if (powerTime <= 0) {
        EndPowerUp();
        co_return;
    }

    co_await engine::WaitForSeconds{0.2f};
    // The timer counts frame time per 0.2 s step, not the 0.2 s waited.
    powerTime -= engine::Time::deltaTime();
    newRoutine1 = StartCoroutine(StartTimer());
}

void CharacterScript::EndPowerUp() {
    powerTime = 0;
    if (powerPS) powerPS->Stop();
    enableOnce = false;
    if (auto* sound = SoundManager::instance.get()) sound->StopLoop();
    if (fireballPS) {
        fireballPS->transform().SetLocalScale({0, 0, 0});
        fireballPS->Stop();
        fireballPS->transform().SetLocalScale({1, 1, 1});
    }
    if (auto* controller = Controller()) {
        controller->DontShowPowerUp();
        controller->ChangeOstaclesCollidersToTriggers(false);
    }
    // Must come before hasFireBallPowerUp is cleared below; power-ups without the fireball leave
    // the speed as it is.
    if (hasFireBallPowerUp) speed = std::fabs(defaultSpeed);
    isPoweredUp = false;
    luckyBlastOn = false;
    magneticPowerActive = false;
    hasFireBallPowerUp = false;
    ScaleBack(GameManager::gameSpeed - 0.25f);
    // Tested last and cleared at once, so the smoke plays only when the big power was on, and not
    // again on a repeated call.
    if (bigPowerOn) {
        bigPowerOn = false;
        if (blueSmoke) blueSmoke->Play();
    }
}

// One step of the boost countdown. With frames of 0.02 s, a speedTime of 0.03 goes to 0.01, then
// to -0.01, and the third task runs the ending below.
engine::Task CharacterScript::StartSpeedTimer() {
    if (speedTime > 0) {
        float d = engine::Time::deltaTime();
        speedTime -= d;
        if (speedTrail) speedTrail->time -= d;
        co_await engine::WaitForSeconds{0.1f};
        newRoutine = StartCoroutine(StartSpeedTimer());
        co_return;
    }
    // The boost ends.
    if (speedTrail) {
        speedTrail->time = 0;
        speedTrail->SetEnabled(false);
    }
    if (!bigPowerOn)
        if (auto* controller = Controller()) controller->ChangeOstaclesCollidersToTriggers(false);
    if (myCamera) engine::Tween::OrthoSize(*myCamera, defaultOrthoSize, GameManager::gameSpeed + 0.5f);
    hasSpeedBoost = false;
    speed = std::fabs(startingSpeed);
}

// Stops the camera follow before the popup opens, one second after the call.
engine::Task CharacterScript::WaitForEnd() {
    co_await engine::WaitForSeconds{1.0f};
    if (auto* follow = MainFollow()) follow->followPlayer = false;
    if (auto* controller = Controller()) {
        controller->DontShowPowerUp();
        controller->ShowCompletionPopUp();
    }
}

}  // namespace game
