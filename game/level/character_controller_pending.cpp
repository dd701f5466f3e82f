// Effects and end-of-run steps that the character calls into the controller.
//
// Interim: the results popup, the game-over popup and the coin conversion are not built yet.
// Until they are, the two popups only record that the run reached them (log and run report),
// and the coin conversion leaves the coin as it is, so a run plays through to its end. The
// obstacle, cannon and spring effects and the obstacle switch below are complete.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/run_report.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/collider2d.h"
#include "game/level/character_controller_script.h"
#include "game/state/game_manager.h"
#include "game/state/sound_manager.h"
#include "game/state/tags.h"

namespace game {

namespace {

void PlayAt(engine::ParticleSystem* ps, engine::Vec3 where) {
    if (!ps) return;
    ps->transform().SetPosition(where);
    ps->Play();
}

// The blast point of a cannon or spring board: its child 0.
engine::Vec3 BlastPoint(engine::GameObject& launcher) {
    engine::Transform* point = launcher.transform().GetChild(0);
    return point ? point->Position() : launcher.transform().Position();
}

}  // namespace

void CharacterControllerScript::ShowCompletionPopUp() {
    // Interim: the results flow is not built yet; the run is recorded as finished.
    engine::Log::Info("Level finished: results popup");
    engine::RunReport::Section("level")["completionPopUp"] = true;
    UpdateReport();
}

void CharacterControllerScript::ShowGameOverPopUp() {
    // Interim: the game-over flow is not built yet; the failed run is recorded.
    engine::Log::Info("Run failed: game-over popup");
    engine::RunReport::Section("level")["gameOverPopUp"] = true;
    UpdateReport();
}

void CharacterControllerScript::ConvertCoins(engine::GameObject& /*coin*/) {
    // Interim: the coin stays a plain coin until the conversion is built.
}

void CharacterControllerScript::BreakObstacle(engine::GameObject& obs) {
    SoundManager::Effect(obstacleBreakSound);
    engine::Vec3 p = obs.transform().Position();
    PlayAt(obstacleBreakPS.get(), {p.x, p.y + 0.5f, 0});
    engine::Engine::Get().Destroy(&obs);
}

void CharacterControllerScript::CannonBlast(engine::GameObject& tmp) {
    SoundManager::Effect(cannonBlastSound);
    PlayAt(cannonBlastPS.get(), BlastPoint(tmp));
}

void CharacterControllerScript::SpringBlast(engine::GameObject& tmp) {
    SoundManager::Effect(springBlastSound);
    PlayAt(springBlastPS.get(), BlastPoint(tmp));
}

void CharacterControllerScript::ChangeOstaclesCollidersToTriggers(bool convert) {
    int n = GameManager::currentlevelNum;
    if (n < 0 || static_cast<size_t>(n) >= levelMaps.size() || !levelMaps[static_cast<size_t>(n)]) return;
    // Colliders of inactive objects keep their mode.
    for (auto* collider : levelMaps[static_cast<size_t>(n)]->GetComponentsInChildren<engine::Collider2D>())
        if (collider->gameObject().CompareTag(tags::obstacle)) collider->SetTrigger(convert);
}

}  // namespace game
