// Solid contacts of the character: the border, enemies, obstacles, platforms and spring boards,
// and the game-over steps that follow a failed run.
#include <charconv>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/run_report.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/sprite_mesh_part.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/capsule_collider2d.h"
#include "engine/physics/collision2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/tween/tween.h"
#include "game/level/camera2d_follow.h"
#include "game/level/cannon_script.h"
#include "game/level/character_contact.h"
#include "game/level/character_controller_script.h"
#include "game/level/character_script.h"
#include "game/level/monster_script.h"
#include "game/level/run_counts.h"
#include "game/level/spring_board_script.h"
#include "game/state/game_manager.h"
#include "game/state/sound_manager.h"
#include "game/state/tags.h"

namespace game {

namespace {

// How far right of an enemy's left edge a contact may be and still kill the character.
constexpr float kEnemyEdge = 0.05f;

// Gives the shortest text that reads back as the same float, whatever the locale: 0.05f becomes
// "0.05".
std::string Number(float v) {
    char buf[32];
    auto [end, err] = std::to_chars(buf, buf + sizeof buf, v);
    return err == std::errc() ? std::string(buf, end) : std::string("?");
}

}  // namespace

// The component is looked for before the tags, so an object with a CharacterContact never reaches
// the border, obstacle or platform branches, whatever its tag.
void CharacterScript::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!collision.gameObject) return;
    engine::GameObject& other = *collision.gameObject;
    // Monsters and spring boards own their reaction.
    if (auto* actor = other.GetComponent<CharacterContact>()) {
        actor->OnTouched(*this, collision);
        return;
    }
    if (other.CompareTag(tags::border)) {
        // The run ends where it is; gameStart stays set.
        SetVelocity({0, Velocity().y});
        if (rb) rb->SetBodyType(engine::RigidbodyType2D::Static);
        if (auto* controller = Controller()) controller->ReportOutcome("border");
        // The method is named by a string, so renaming GameoverForBorderHit means changing it here
        // too.
        Invoke("GameoverForBorderHit", 1);
    } else if (other.CompareTag(tags::obstacle)) {
        HitObstacle(collision);
    } else if (other.CompareTag(tags::platform)) {
        // Undoes the scream of a fall zone.
        if (audio_) {
            audio_->clip = defaultClip;
            audio_->pitch = 1;
        }
    }
}

// Three outcomes are tried in order: a powered character destroys the enemy from any side, a
// landing stomps it, and a touch at its left edge kills the character. Other contacts are only
// logged.
void CharacterScript::HitEnemy(const engine::Collision2D& collision) {
    engine::GameObject& enemy = *collision.gameObject;
    if (isPoweredUp || hasSpeedBoost) {
        // A powered character destroys the enemy and bounces only when above it.
        if (FromAbove(enemy, collision.relativeVelocity.y)) {
            // The bounce is half as strong again as a jump: a jumpForce of 10 gives 15 upwards. A
            // powered hit from the side leaves the velocity alone.
            SetVelocity({speed, 1.5f * jumpForce});
            hitEnemy = true;
        }
        if (hitPS) {
            hitPS->transform().SetPosition(enemy.transform().Position());
            hitPS->Play();
        }
        SoundManager::Effect(hitEnemySound);
        if (auto* controller = Controller()) {
            score += controller->scoreForHittingEachEnemy;
            controller->ShowScore(score);
        }
        // Destruction waits for the end of the frame, so a second contact can still find this
        // enemy; the test keeps it from being counted twice.
        if (!enemy.IsDestroying()) CountInReport("monstersStomped");
        engine::Engine::Get().Destroy(&enemy);
        return;
    }

    // Landing on it is a stomp, however deep the step carried the feet past its top.
    if (FromAbove(enemy, collision.relativeVelocity.y)) {
        // Decided before the edge test below; otherwise landing on the enemy's left corner would
        // kill.
        Stomp(enemy);
        return;
    }
    // Only a contact at the enemy's left edge kills.
    float cx = collision.contactCount() > 0 ? collision.GetContact(0).point.x : transform().Position().x;
    // Without a collider the enemy's position stands in for its left edge.
    float mx = collision.collider ? collision.collider->bounds().min.x : enemy.transform().Position().x;
    engine::Log::Info(Number(cx) + " " + Number(mx) + " " + Number(mx + kEnemyEdge));
    // With the left edge at 12, the limit is 12.05: a contact at 12.03 kills, one at 12.2 does
    // nothing. Contacts left of the edge kill too.
    if (cx > mx + kEnemyEdge) {
        engine::Log::Info("Contact With Enemy But No Gameover");
        return;
    }

    // Killed.
    if (audio_) {
        audio_->clip = hitByEnemySound;
        audio_->pitch = 0.85f;
        audio_->Play();
    }
    // Body, animator and movement are stopped separately, so the enemy freezes where it made the
    // hit.
    if (auto* enemyBody = enemy.GetComponent<engine::Rigidbody2D>())
        enemyBody->SetBodyType(engine::RigidbodyType2D::Static);
    if (auto* enemyAnim = enemy.GetComponent<engine::Animator>()) enemyAnim->SetEnabled(false);
    if (auto* monster = enemy.GetComponent<MonsterScript>()) monster->moveMonster = false;
    SetFaces(true);
    // Unlike the border hit, a kill clears gameStart.
    gameStart = false;
    stopMove = true;
    if (capsule_) capsule_->SetEnabled(false);
    CharacterControllerScript* controller = Controller();
    if (controller) controller->stopGame = true;
    if (auto* follow = MainFollow()) follow->followPlayer = false;
    if (auto* body = rb.get()) {
        // Made static first because the body itself is removed only later; this stops it at once.
        // Code running after this must expect rb to be gone.
        body->SetBodyType(engine::RigidbodyType2D::Static);
        engine::Engine::Get().Destroy(body);
    }
    // The character's parts become transparent and the hit picture takes their place at the same
    // position; GameOver later animates that picture.
    for (auto* part : gameObject().GetComponentsInChildren<engine::SpriteMeshPart>())
        part->color = engine::Color{1, 1, 1, 0};
    if (characterHitImage) {
        characterHitImage->transform().SetPosition(transform().Position());
        characterHitImage->SetActive(true);
    }
    // Ends running timers and a pending StartMove, which could otherwise go on changing the dead
    // character.
    StopAllCoroutines();
    if (auto* sound = SoundManager::instance.get()) sound->StopLoop();
    StopEffects();
    ScaleBack(GameManager::gameSpeed);
    TrailOff();
    speedTime = 0;
    if (controller) controller->ReportOutcome("killed");
    Invoke("GameOver", 1);
}

void CharacterScript::HitObstacle(const engine::Collision2D& collision) {
    engine::GameObject& obstacle = *collision.gameObject;
    float cx = collision.contactCount() > 0 ? collision.GetContact(0).point.x : transform().Position().x;
    float mx = collision.collider ? collision.collider->bounds().min.x : obstacle.transform().Position().x;
    // A powered character breaks the obstacle from any side and keeps its speed; the side test
    // below applies only to an ordinary one.
    if (isPoweredUp || hasSpeedBoost) {
        if (auto* controller = Controller()) {
            score += controller->scoreForDestroyingObstacles;
            controller->ShowScore(score);
            controller->BreakObstacle(obstacle);
        }
        return;
    }
    // There is no tolerance as with enemies: with the edge at 20, a contact at 20 rebounds and one
    // at 20.01 is ignored.
    if (cx > mx) return;  // not the obstacle's left side

    // Wall rebound: the character is thrown back and recovers in StartMove.
    if (auto* controller = Controller()) controller->stopGame = true;
    jump = false;
    isJumping = false;
    stopJump = true;
    if (capsule_) {
        // Offset and size belong together: the capsule's bottom lies at 1.057471 - 1.615058 / 2,
        // about 0.25 in local units. Changing one alone moves it.
        capsule_->SetOffset({0.015f, 1.057471f});
        capsule_->SetSize({0.46f, 1.615058f});
    }
    SoundManager::Effect(wallHitSound);
    // The absolute value makes the result independent of startingSpeed's sign: 6 or -6 gives a
    // defaultSpeed of 6 and a rebound speed of -3.
    defaultSpeed = std::fabs(startingSpeed);
    speed = -0.5f * std::fabs(startingSpeed);
    SetFaces(true);
    if (myAnim) {
        myAnim->SetBool("isRebound", true);
        myAnim->Play("reboundAnimation");
    }
    StartCoroutine(StartMove());
    // The run report counts rebounds, so a run that stopped at an obstacle says so.
    auto& rebounds = engine::RunReport::Section("level")["wallRebounds"];
    // A missing entry is created as null by the lookup, so the first rebound writes 1 and later
    // ones add to it.
    rebounds = rebounds.is_number() ? rebounds.get<int>() + 1 : 1;
}

void CharacterScript::SpringBoard(engine::GameObject& board) {
    // The launch stops every timer, so the power-up it cuts short ends here too.
    bool poweredUp = isPoweredUp || magneticPowerActive || luckyBlastOn || bigPowerOn || hasFireBallPowerUp;
    // Cleared only after poweredUp has read it; the other way round, a power-up marked by this
    // flag alone would skip EndPowerUp.
    isPoweredUp = false;
    hasSpeedBoost = false;
    ScaleBack(GameManager::gameSpeed - 0.25f);
    StopAllCoroutines();
    if (poweredUp) EndPowerUp();
    TrailOff();
    if (auto* controller = Controller()) {
        controller->DontShowPowerUp();
        controller->ChangeOstaclesCollidersToTriggers(false);
        controller->SpringBlast(board);
    }
    // Child 0 is the launch point. A board without children still launches, but from where the
    // character stands and without the animation.
    engine::Transform* point = board.transform().GetChild(0);
    if (point)
        if (auto* anim = point->gameObject().GetComponent<engine::Animator>()) anim->SetEnabled(true);
    if (auto* values = board.GetComponent<SpringBoardScript>()) {
        // The board's values go into the character's own launch fields; without a
        // SpringBoardScript the previous values stay in force.
        cannonSpeed = values->springSpeed;
        cannonForce = values->springForce;
    }
    if (point) transform().SetPosition(point->Position());
    // Comes last, when the position and launch values are in place.
    SpringCharacter();
}

void CharacterScript::GameOver() {
    SoundManager::Effect(wrongSound);
    auto* picture = characterHitImage.get();
    // Shared by both paths below. It may run long after this call, so it looks the character up
    // again through a Ref and does nothing if it is gone.
    auto done = [self = SelfRef<CharacterScript>()] {
        if (auto* c = self.get())
            if (auto* controller = c->Controller()) {
                controller->DontShowPowerUp();
                controller->ShowGameOverPopUp();
            }
    };
    // With no picture to animate, the popup opens at once.
    if (!picture) {
        done();
        return;
    }
    // The hit picture hops up and drops out of view.
    engine::Vec3 p = picture->transform().Position();
    // From a height of 2 the picture rises to 3, then falls to -8. Both targets are measured from
    // the starting point, and each move lasts gameSpeed.
    engine::Tween::Move(*picture, {p.x, p.y + 1, 0}, GameManager::gameSpeed)
        .OnComplete([pic = picture->SelfRef(), p, done] {
            // If the picture is destroyed during the hop, the popup still opens.
            if (!pic) return done();
            engine::Tween::Move(*pic, {p.x, p.y - 10, 0}, GameManager::gameSpeed).OnComplete(done);
        });
}

// The border hit leaves the character visible, so there is no hit picture to animate and the popup
// opens directly, without wrongSound.
void CharacterScript::GameoverForBorderHit() {
    if (auto* controller = Controller()) {
        controller->DontShowPowerUp();
        controller->ShowGameOverPopUp();
    }
}

}  // namespace game
