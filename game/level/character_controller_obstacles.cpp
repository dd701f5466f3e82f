// The controller's in-run effects that the character calls while it runs: the lucky blast's coin
// conversion, breaking an obstacle, the cannon and spring-board blasts, and the switch that lets
// a powered character pass through obstacles.
#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/content_loader.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/collider2d.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "game/level/character_controller_script.h"
#include "game/level/falling_crate.h"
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

// The crate's collider box where the crate is or will come to rest.
engine::Bounds2D SettledBounds(const engine::Collider2D& c) {
    engine::Bounds2D b = c.bounds();
    if (const auto* fall = c.gameObject().GetComponent<FallingCrate>())
        b.min.y += fall->SettledY() - c.transform().Position().y;
    return b;
}

// The obstacles stacked on `broken` fall by as much as the lowest of them stood above its
// bottom, so the stack comes to rest where the broken one stood. A crate never hangs in the air.
void LetTheStackAboveFall(engine::GameObject& levelMap, engine::GameObject& broken) {
    const auto* brokenCollider = broken.GetComponent<engine::Collider2D>();
    if (!brokenCollider) return;
    engine::Bounds2D under = SettledBounds(*brokenCollider);
    std::vector<engine::Collider2D*> above;
    float lowest = 0;
    for (auto* c : levelMap.GetComponentsInChildren<engine::Collider2D>()) {
        engine::GameObject& o = c->gameObject();
        if (&o == &broken || o.IsDestroying() || !o.CompareTag(tags::obstacle)) continue;
        engine::Bounds2D b = SettledBounds(*c);
        float overlap =
            std::min(b.min.x + b.size.x, under.min.x + under.size.x) - std::max(b.min.x, under.min.x);
        if (overlap < 0.5f * std::min(b.size.x, under.size.x) || b.min.y <= under.min.y + 0.01f) continue;
        if (above.empty() || b.min.y < lowest) lowest = b.min.y;
        above.push_back(c);
    }
    float drop = lowest - under.min.y;
    if (above.empty() || drop <= 0) return;
    for (auto* c : above) {
        engine::GameObject& o = c->gameObject();
        if (auto* fall = o.GetComponent<FallingCrate>()) {
            fall->DropFurther(drop);
        } else {
            auto& added = o.AddComponent<FallingCrate>();
            added.restY = o.transform().Position().y - drop;
        }
    }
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
    int n = GameManager::currentlevelNum;
    if (!obs.IsDestroying() && n >= 0 && static_cast<size_t>(n) < levelMaps.size())
        if (engine::GameObject* levelMap = levelMaps[static_cast<size_t>(n)].get())
            LetTheStackAboveFall(*levelMap, obs);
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
