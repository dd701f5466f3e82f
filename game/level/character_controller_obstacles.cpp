// The controller's in-run effects that the character calls while it runs: the lucky blast's coin
// conversion, breaking an obstacle, the cannon and spring-board blasts, and the switch that lets
// a powered character pass through obstacles.
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/collider2d.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "game/level/character_controller_script.h"
#include "game/level/run_counts.h"
#include "game/state/game_manager.h"
#include "game/state/pref_keys.h"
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

// The index of the speed-boost template for experience level `level` among `n` templates: the
// first up to 7; then a random one among the first n - 2, n - 1 or all n.
size_t SpeedBoostChoice(int level, size_t n) {
    int k = level <= 7    ? 1
            : level <= 13 ? static_cast<int>(n) - 2
            : level <= 24 ? static_cast<int>(n) - 1
                          : static_cast<int>(n);
    if (level <= 7 || k <= 0) return 0;
    return static_cast<size_t>(engine::Random::Range(0, k));
}

}  // namespace

void CharacterControllerScript::ConvertCoins(engine::GameObject& coin) {
    engine::Vec3 at = coin.transform().Position();
    engine::Engine& e = engine::Engine::Get();
    if (count != 0) {
        // A double coin, bobbing up and settling 0.15 below where the coin was.
        engine::GameObject* made = coinX2 ? e.Instantiate(*coinX2, at) : nullptr;
        coin.SetActive(false);
        if (made) {
            made->SetActive(true);
            engine::Tween::Move(*made, {at.x, at.y + 0.15f, 0}, GameManager::gameSpeed)
                .OnComplete([ref = made->SelfRef(), at] {
                    if (ref) engine::Tween::Move(*ref, {at.x, at.y - 0.15f, 0}, GameManager::gameSpeed);
                });
        }
        --count;
    } else {
        // A speed boost of a colour the experience level allows, named exactly like its
        // template: the character tells the colours apart by name.
        std::shared_ptr<engine::Template> pick;
        if (!speedBoostPrefab.empty())
            pick = speedBoostPrefab[SpeedBoostChoice(engine::Prefs::GetInt(keys::ExperienceLevel),
                                                     speedBoostPrefab.size())];
        if (engine::GameObject* made = pick ? e.Instantiate(*pick, at) : nullptr) {
            made->name = pick->name;
            engine::Tween::Move(*made, {at.x, at.y + 0.15f, 0}, GameManager::gameSpeed)
                .OnComplete([ref = made->SelfRef()] {
                    if (!ref) return;
                    engine::Vec3 p = ref->transform().Position();
                    engine::Tween::Move(*ref, {p.x, p.y - 0.15f, 0}, GameManager::gameSpeed);
                });
        }
        coin.SetActive(false);
        count = convertCount;
    }
    CountInReport("coinsConverted");
}

void CharacterControllerScript::BreakObstacle(engine::GameObject& obs) {
    SoundManager::Effect(obstacleBreakSound);
    engine::Vec3 p = obs.transform().Position();
    PlayAt(obstacleBreakPS.get(), {p.x, p.y + 0.5f, 0});
    engine::Engine::Get().Destroy(&obs);
    CountInReport("obstaclesBroken");
}

void CharacterControllerScript::CannonBlast(engine::GameObject& tmp) {
    SoundManager::Effect(cannonBlastSound);
    PlayAt(cannonBlastPS.get(), BlastPoint(tmp));
    CountInReport("cannonLaunches");
}

void CharacterControllerScript::SpringBlast(engine::GameObject& tmp) {
    SoundManager::Effect(springBlastSound);
    PlayAt(springBlastPS.get(), BlastPoint(tmp));
    CountInReport("springBoardLaunches");
}

void CharacterControllerScript::ChangeOstaclesCollidersToTriggers(bool convert) {
    int n = GameManager::currentlevelNum;
    if (n < 0 || static_cast<size_t>(n) >= levelMaps.size() || !levelMaps[static_cast<size_t>(n)]) return;
    // Active colliders only: those of inactive objects keep their mode.
    for (auto* collider : levelMaps[static_cast<size_t>(n)]->GetComponentsInChildren<engine::Collider2D>())
        if (collider->gameObject().CompareTag(tags::obstacle)) collider->SetTrigger(convert);
}

}  // namespace game
