#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/physics/layer_mask.h"
#include "engine/tasks/task.h"

namespace engine {
class Animator;
class AudioSource;
class Camera;
class CapsuleCollider2D;
class ParticleSystem;
class Rigidbody2D;
class TrailRenderer;
}  // namespace engine

namespace game {

class Camera2DFollow;
class CharacterControllerScript;

/// The player character: runs right by itself, jumps while the player touches the screen (a held
/// touch jumps higher), switches lanes on landing, stomps enemies, runs the magnet and lucky-blast
/// fields and the power-up and speed-boost timers, and reacts to everything it touches.
class CharacterScript : public engine::Component {
  public:
    // ---- Tuning values and references (content) ----
    float jumpForce = 0;                       ///< upward speed of a jump (units/s); 1.5x bounces off a stomp
    float jumpTime = 0;                        ///< longest hold (s) that keeps the upward speed
    float speedTimer = 0;                      ///< base speed-boost duration (speed-timer units)
    float bigTimer = 0;                        ///< big-potion duration (power-up timer units)
    float luckyBlastTimer = 0;                 ///< base lucky-blast duration
    float fireballTimer = 0;                   ///< base fireball duration
    float fireballSpeed = 0;                   ///< base speed multiplier of the fireball
    float speed = 0;                           ///< running speed (units/s), changed during play
    float speedIncreaseInSpeedBoost = 0;       ///< speed added for the rest of the run by a speed-boost coin
    float coinSpeedTowardsCharacter = 0;       ///< attraction factor given to magnetised coins
    engine::Ref<engine::GameObject> feetPos;   ///< centre of the ground and enemy checks
    engine::Ref<engine::GameObject> fieldPos;  ///< centre of the magnet and lucky-blast fields
    float checkRadius = 0;                     ///< radius of the ground and enemy checks
    float checkRadiusForMagneticField = 0;     ///< magnet radius (raised by magnet levels)
    float checkRadiusForCoinConversionField = 0;        ///< lucky-blast radius
    engine::LayerMask WhatIsGround;                     ///< what counts as ground
    engine::LayerMask WhatIsMagneticField;              ///< what the magnet looks for
    engine::LayerMask WhatIsCoinConversionField;        ///< what the lucky blast looks for
    engine::LayerMask WhatIsEnemy;                      ///< what the stomp check looks for
    float magneticFieldTimer = 0;                       ///< magnet duration (power-up timer units)
    float increaseSpeedByMultiple = 0;                  ///< speed multiplier of the yellow speed boost
    float scaleMe = 0;                                  ///< character scale under a level-0 big potion
    float setOrthoSizeOfCamera = 0;                     ///< camera size during launches and speed boosts
    engine::Ref<engine::GameObject> characterHitImage;  ///< picture of the hit character
    /// Sounds: enemy destroyed, killed by an enemy, game over, finish, fall, wall rebound, coin,
    /// star, power-up taken, balloon, speed boost, fireball loop.
    std::shared_ptr<engine::AudioClip> hitEnemySound, hitByEnemySound, wrongSound, winSound, screamSound,
        wallHitSound, coinGetSound, starGetSound, GetPowerUpSound, balloonPopSound, speedSound, fireballSound;
    engine::Ref<engine::ParticleSystem> jumpPS;      ///< take-off
    engine::Ref<engine::ParticleSystem> coinGetPS;   ///< coin, star or large coin taken
    engine::Ref<engine::ParticleSystem> balloonPS;   ///< balloon popped
    engine::Ref<engine::ParticleSystem> powerPS;     ///< the magnet, while it lasts
    engine::Ref<engine::ParticleSystem> blueSmoke;   ///< end of a big potion
    engine::Ref<engine::ParticleSystem> fireballPS;  ///< the fireball, while it lasts
    /// Speed-boost trails: 0 yellow, 1 blue, 2 green, 3 red.
    std::vector<engine::Ref<engine::TrailRenderer>> trailList;
    engine::Ref<engine::GameObject> cameraWork;  ///< the level's virtual camera

    // ---- Run-time state ----
    engine::Ref<engine::ParticleSystem> hitPS;  ///< the controller's hit effect
    engine::Ref<engine::Camera> myCamera;       ///< the main camera (controller, follow camera)
    engine::Ref<engine::Rigidbody2D> rb;        ///< own physics body
    engine::Ref<engine::Animator> myAnim;       ///< own animation controller
    engine::Vec2 characterColliderOffset, characterColliderSize;  ///< capsule at start
    std::shared_ptr<engine::AudioClip> defaultClip;               ///< own audio clip at start (jump)
    engine::TaskHandle newRoutine;   ///< speed-boost timer step, or a fireball's first timer step
    engine::TaskHandle newRoutine1;  ///< running power-up timer step
    int coinsCollected = 0;          ///< coins counted in this run
    int score = 0;                   ///< score of this run
    int coinValue = 0;               ///< value of the coin being counted
    float powerTime = 0;             ///< remaining power-up time (timer units)
    float speedTime = 0;             ///< remaining speed-boost time
    float timeSpree = 0;             ///< full time of the current power-up
    float jumpTimeCount = 0;         ///< remaining hold of the current jump (s)
    float defaultSpeed = 0;          ///< speed after a fireball, a launch or a rebound
    float cannonForce = 0;           ///< upward launch velocity
    float cannonSpeed = 0;           ///< horizontal launch velocity
    float defaultOrthoSize = 0;      ///< main camera's size at start
    float startingSpeed = 0;         ///< speed at start; after a speed boost
    float defaultFieldRadius = 0;    ///< magnet radius at start
    engine::Ref<engine::TrailRenderer> speedTrail;  ///< trail of the current speed boost

    // ---- Flags ----
    bool isGrounded = true;            ///< the ground check found ground in the last step
    bool hitEnemy = false;             ///< an enemy was stomped: one mid-air jump
    bool jump = false;                 ///< a touch asks for a jump
    bool isJumping = false;            ///< the upward speed of a jump is held
    bool jumped = false;               ///< airborne since the last platform landing
    bool isPoweredUp = false;          ///< big potion or fireball active
    bool hasSpeedBoost = false;        ///< a speed boost is active
    bool playOnce = false;             ///< a landing reset is due
    bool enterOnce = false;            ///< a launch landing is due
    bool magneticPowerActive = false;  ///< the magnet is active
    bool bigPowerOn = false;           ///< the big potion is active
    bool enableOnce = false;           ///< the half-time warning was given
    bool stopMove = false;             ///< killed: no longer runs
    bool luckyBlastOn = false;         ///< the lucky blast is active
    bool inCannon = false;             ///< flying after a launch
    bool stopJump = false;             ///< jump input and logic are off
    bool hasFireBallPowerUp = false;   ///< the fireball is active
    bool gotSpeedBoost = false;        ///< a speed boost was taken: one mid-air jump
    bool gameStart = false;            ///< the run is active
    /// The touch that asked for the jump ended before the jump was made (a tap): the request and
    /// the hold end after the next physics step, so the tap still takes off, low.
    bool jumpReleased = false;

    /// Times the character changed lane in this run (the run report shows it).
    int laneChanges = 0;

    // ---- Movement and timers (character_movement.cpp, character_timers.cpp) ----
    void Start() override;
    void FixedUpdate() override;
    /// Start-up: caches own parts and remembers the starting values.
    void InitializeVariables();
    /// Hit face off, running face on.
    void ChangeFace();
    /// For a control: asks for (or drops) a jump.
    void CallForJump(bool isJump);
    /// For an animation event: jump input becomes active.
    void FollowCamera();
    /// Recovery after a wall rebound.
    engine::Task StartMove();
    /// Spring-board launch with cannonSpeed and cannonForce.
    void SpringCharacter();
    /// Cannon launch with cannonSpeed and cannonForce.
    void ShootCharacter();
    /// One step of the power-up timer (0.2 s).
    engine::Task StartTimer();
    /// The running power-up ends: its effect, picture, particles and sound loop (the timer's end,
    /// and a launch, which stops the timer).
    void EndPowerUp();
    /// One step of the speed-boost timer (0.1 s).
    engine::Task StartSpeedTimer();
    /// 1 s after the finish: the results.
    engine::Task WaitForEnd();

    // ---- Contacts (character_contacts.cpp, character_pickups.cpp) ----
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    /// Counts the coin `tmp` at coinValue.
    void AddCoin(engine::GameObject& tmp);
    /// 1 s after an enemy kill: the hit picture hops away, then the game-over popup.
    void GameOver();
    /// 1 s after a border contact: the game-over popup.
    void GameoverForBorderHit();

    // ---- Reactions the actors call from their contact hooks (CharacterContact) ----
    /// A coin worth `value` was taken: coinValue = value, then AddCoin.
    void TakeCoin(engine::GameObject& coin, int value);
    /// A large coin was taken: points only.
    void LargeCoin(engine::GameObject& coin);
    /// A solid contact with a monster: stomp it when powered, else killed at its left edge.
    void HitEnemy(const engine::Collision2D& collision);
    /// A spring board throws the character from its child 0.
    void SpringBoard(engine::GameObject& board);
    /// A cannon throws the character from its child 0.
    void Cannon(engine::GameObject& cannon);
    /// The magnet at the item level of the pickup's name.
    void Magnet(engine::GameObject& pickup);
    /// The big potion at the item level of the pickup's name.
    void BigPotion(engine::GameObject& pickup);
    /// The lucky blast at the item level of the pickup's name.
    void LuckyBlast(engine::GameObject& pickup);
    /// The fireball at the item level of the pickup's name.
    void Fireball(engine::GameObject& pickup);
    /// The speed boost of the pickup's colour (its name).
    void SpeedBoost(engine::GameObject& pickup);

  private:
    // Physics-step parts.
    void Run(engine::Collider2D* ground);
    void Jumping();
    void StompCheck(engine::Vec2 feet);
    engine::Vec2 FeetNow() const;
    /// The enemy is stomped: the bounce, its points, and it goes.
    void Stomp(engine::GameObject& enemy);
    /// Whether a contact with `enemy` comes from above: the feet were at its top or higher before
    /// the step (or are now), and close on it at `fallSpeed` (downwards, relative to it) of at least 0.
    bool FromAbove(const engine::GameObject& enemy, float fallSpeed) const;
    /// How fast the character falls onto `enemy` (its vertical velocity minus the character's).
    float FallSpeedOnto(const engine::GameObject& enemy) const;
    void FieldChecks();
    void LaneCheck(engine::GameObject& ground);
    /// In a launch flight: ground under the lowest point of the collider once the fall stopped.
    engine::Collider2D* LaunchLandingGround() const;
    // Contact parts.
    void HitObstacle(const engine::Collision2D& collision);
    void Finish();
    // Shared steps.
    void FireballStop();
    void ScaleBack(float seconds);
    void TrailOff();
    void PowerUpShown(engine::GameObject& pickup);
    void PickupEffectAt(engine::GameObject& x);
    void SetFaces(bool hit);
    void SetVelocity(engine::Vec2 v);
    engine::Vec2 Velocity() const;
    void SetLensSize(float size);
    void ClearCameraFollow();
    /// The view lets the character go: it falls out of the bottom of the view into a gap.
    void LetCameraLoseSight();
    void StopEffects();
    CharacterControllerScript* Controller() const;
    Camera2DFollow* MainFollow() const;

    engine::Ref<CharacterControllerScript> controller_;
    engine::Ref<engine::AudioSource> audio_;
    engine::Ref<engine::CapsuleCollider2D> capsule_;
    engine::Vec2 feetBeforeStep_;  // the feet when the last physics step began
    int lane_ = 0;                 // physics layer of the lane last stood in (0 before the first)
};

}  // namespace game
