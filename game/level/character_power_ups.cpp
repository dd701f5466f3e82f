// Power-up and speed-boost pickups. A pickup's object name is its item level; a name outside the
// family's table still starts the power-up, with the fallback values noted at each step.
#include <array>
#include <cmath>
#include <string_view>

#include "engine/core/log.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/trail_renderer.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "game/level/character_controller_script.h"
#include "game/level/character_script.h"
#include "game/state/game_manager.h"
#include "game/state/pref_keys.h"
#include "game/state/sound_manager.h"

namespace game {

namespace {

// The item level (0..3) that `name` stands for in `levels`, or -1.
int ItemLevel(std::string_view name, const std::array<std::string_view, 4>& levels) {
    // Names must match exactly. Callers test for a negative result before casting it to size_t,
    // since -1 would become a huge index.
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i] == name) return static_cast<int>(i);
    return -1;
}

// Per item level: added to the magnet radius, the big-potion scale and the fireball values.
constexpr std::array<float, 4> kMagnetRadius = {0, 2, 4, 6};
// Added to scaleMe, not multiplied: with scaleMe 1.5, level 2 gives a scale of 1.75.
constexpr std::array<float, 4> kBigPotionScale = {0, 0.15f, 0.25f, 0.35f};
// Each step is used twice by Fireball, once added to the duration and once to the speed
// multiplier.
constexpr std::array<float, 4> kFireballStep = {0, 0.1f, 0.2f, 0.3f};

// Speed-boost colours: duration factor, multiplier step and trail index.
struct BoostColour {
    // Factor on speedTimer.
    float duration;
    // Added to increaseSpeedByMultiple before that multiplies startingSpeed.
    float multiplier;
};
// The row order must match both keys::SpeedBoostColours and trailList, because one index selects
// from all three. Row 0 leaves the base duration and multiplier unchanged.
constexpr std::array<BoostColour, 4> kBoostColours = {{{1, 0}, {2, 0.1f}, {2.5f, 0.2f}, {3, 0.3f}}};

}  // namespace

// Replaces whichever power-up is running: the old timer is stopped, the other power-up flags are
// cleared and the size returns to normal before the magnet's own timer starts. A running
// speed-boost timer is left alone.
void CharacterScript::Magnet(engine::GameObject& pickup) {
    FireballStop();
    StopCoroutine(newRoutine1);
    CharacterControllerScript* controller = Controller();
    if (controller) {
        controller->ChangeOstaclesCollidersToTriggers(false);
        controller->DonotAnimatePowerUpImage();
    }
    if (powerPS) powerPS->Play();
    SoundManager::Effect(GetPowerUpSound);
    ScaleBack(GameManager::gameSpeed - 0.25f);
    luckyBlastOn = false;
    bigPowerOn = false;
    // Rearms the half-time warning for the new power-up.
    enableOnce = false;
    magneticPowerActive = true;
    isPoweredUp = false;
    // The radius is built from the starting radius, so magnets do not add up: with a start of 3,
    // level 2 gives 7 however many were taken before. An unknown name keeps the current radius.
    int level = ItemLevel(pickup.name, keys::MagnetLevels);
    if (level >= 0)
        checkRadiusForMagneticField = defaultFieldRadius + kMagnetRadius[static_cast<size_t>(level)];
    powerTime = timeSpree = magneticFieldTimer;
    PowerUpShown(pickup);
    // The handle is kept so that the next power-up can stop this timer.
    newRoutine1 = StartCoroutine(StartTimer());
}

// Takes over from the running power-up like the others, but does not call ScaleBack, since it sets
// a scale of its own.
void CharacterScript::BigPotion(engine::GameObject& pickup) {
    FireballStop();
    StopCoroutine(newRoutine1);
    SoundManager::Effect(GetPowerUpSound);
    magneticPowerActive = false;
    bigPowerOn = true;
    luckyBlastOn = false;
    CharacterControllerScript* controller = Controller();
    if (controller) controller->DonotAnimatePowerUpImage();
    enableOnce = false;
    if (powerPS) powerPS->Stop();
    // An unknown name starts no scale tween, yet the power-up still runs for bigTimer.
    int level = ItemLevel(pickup.name, keys::BigPotionLevels);
    if (level >= 0)
        engine::Tween::Scale(gameObject(), scaleMe + kBigPotionScale[static_cast<size_t>(level)],
                             GameManager::gameSpeed);
    isPoweredUp = true;
    powerTime = timeSpree = bigTimer;
    PowerUpShown(pickup);
    // As triggers, obstacles no longer block the character and reach the obstacle branch of
    // OnTriggerEnter2D, which scores and breaks them.
    if (controller) controller->ChangeOstaclesCollidersToTriggers(true);
    newRoutine1 = StartCoroutine(StartTimer());
}

void CharacterScript::LuckyBlast(engine::GameObject& pickup) {
    FireballStop();
    StopCoroutine(newRoutine1);
    CharacterControllerScript* controller = Controller();
    if (controller) {
        controller->DonotAnimatePowerUpImage();
        controller->ChangeOstaclesCollidersToTriggers(false);
    }
    SoundManager::Effect(GetPowerUpSound);
    ScaleBack(GameManager::gameSpeed - 0.25f);
    int level = ItemLevel(pickup.name, keys::LuckyBlastLevels);
    // The duration grows by whole multiples: a base of 8 gives 8, 16, 24 or 32 for levels 0 to 3.
    // An unknown name keeps whatever powerTime the previous power-up left.
    if (level >= 0) powerTime = luckyBlastTimer * static_cast<float>(level + 1);
    timeSpree = powerTime;
    isPoweredUp = false;
    luckyBlastOn = true;
    bigPowerOn = false;
    enableOnce = false;
    magneticPowerActive = false;
    if (powerPS) powerPS->Stop();
    PowerUpShown(pickup);
    newRoutine1 = StartCoroutine(StartTimer());
}

void CharacterScript::Fireball(engine::GameObject& pickup) {
    // The fireball ends a speed boost, and replaces the running power-up and its timer: one
    // power-up, one timer.
    StopCoroutine(newRoutine);
    StopCoroutine(newRoutine1);
    TrailOff();
    CharacterControllerScript* controller = Controller();
    if (controller) controller->DonotAnimatePowerUpImage();
    // SpeedBoost moves the camera to setOrthoSizeOfCamera, so ending the boost here brings the
    // starting size back.
    if (myCamera) engine::Tween::OrthoSize(*myCamera, defaultOrthoSize, GameManager::gameSpeed + 0.5f);
    hasSpeedBoost = false;
    luckyBlastOn = false;
    bigPowerOn = false;
    enableOnce = false;
    magneticPowerActive = false;
    if (powerPS) powerPS->Stop();
    SoundManager::Effect(GetPowerUpSound);
    ScaleBack(GameManager::gameSpeed - 0.25f);
    // Starting again from defaultSpeed keeps a second fireball from multiplying the first one's
    // speed, and fabs drops any negative sign. This is also the speed used for an unknown name.
    speed = std::fabs(defaultSpeed);
    int level = ItemLevel(pickup.name, keys::FireballLevels);
    if (level >= 0) {
        float step = kFireballStep[static_cast<size_t>(level)];
        powerTime = fireballTimer + step;
        // With a default speed of 6 and fireballSpeed 1.5, level 2 gives 6 * 1.7 = 10.2.
        speed = speed * (fireballSpeed + step);
    }
    timeSpree = powerTime;
    isPoweredUp = true;
    // isPoweredUp is shared with the big potion; this flag is what lets FireballStop know there is
    // a fireball to undo.
    hasFireBallPowerUp = true;
    if (fireballPS) fireballPS->Play();
    if (auto* sound = SoundManager::instance.get()) sound->PlayLoop(fireballSound);
    PowerUpShown(pickup);
    if (controller) controller->ChangeOstaclesCollidersToTriggers(true);
    newRoutine1 = StartCoroutine(StartTimer());
}

void CharacterScript::SpeedBoost(engine::GameObject& pickup) {
    StopCoroutine(newRoutine);
    // Must run before the speed is set below, because ending a fireball writes defaultSpeed into
    // speed.
    FireballStop();
    gotSpeedBoost = true;
    CharacterControllerScript* controller = Controller();
    if (controller) {
        score += controller->scoreForGettingEachBosster;
        controller->ShowScore(score);
    }
    SoundManager::Effect(speedSound);
    // Switches off the previous boost's trail while speedTrail still points to it; a different
    // colour replaces that reference below.
    TrailOff();
    // Fallback for an unknown colour: no boost time and the plain starting speed.
    speedTime = 0;
    speed = startingSpeed;
    int colour = ItemLevel(pickup.name, keys::SpeedBoostColours);
    if (colour >= 0) {
        const BoostColour& c = kBoostColours[static_cast<size_t>(colour)];
        speedTime = c.duration * speedTimer;
        // For colour 3 with startingSpeed 6, increaseSpeedByMultiple 1.5 and speedTimer 10, the
        // speed is 6 * 1.8 = 10.8 and the time 30. Using startingSpeed keeps boosts from
        // compounding.
        speed = startingSpeed * (increaseSpeedByMultiple + c.multiplier);
        // trailList comes from content and may hold fewer than four trails; the previous trail is
        // then used again.
        if (static_cast<size_t>(colour) < trailList.size())
            speedTrail = trailList[static_cast<size_t>(colour)];
    }
    hasSpeedBoost = true;
    if (auto* trail = speedTrail.get()) {
        engine::Log::Info(trail->gameObject().name);
        trail->SetEnabled(true);
        trail->time = speedTime;
    }
    if (controller) controller->ChangeOstaclesCollidersToTriggers(true);
    if (myCamera) engine::Tween::OrthoSize(*myCamera, setOrthoSizeOfCamera, GameManager::gameSpeed + 0.5f);
    engine::Log::Info("Got Speed Boost");
    newRoutine = StartCoroutine(StartSpeedTimer());
}

}  // namespace game
