/*
 * Spawns clouds at random intervals and drifts them towards a target. The waiting task only raises
 * instantiateCloud; the next Update makes the cloud and starts the next wait, so the two hand over
 * to each other and one wait runs at a time. The same Update then moves the clouds in the list,
 * new one included.
 */
#include "game/level/cloud_animation.h"

#include "engine/content/content_loader.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace game {

namespace {

// The template's own x: where its clouds appear.
float SpawnX(const engine::Template& t) {
    // Gives 0 when the template has no "position" array or its first element is not a number.
    auto it = t.root.find("position");
    return it != t.root.end() && it->is_array() && !it->empty() && (*it)[0].is_number()
               ? (*it)[0].get<float>()
               : 0.0f;
}

// Moves `from` towards `to` by at most `step`, stopping there.
float Towards(float from, float to, float step) {
    // From 1 to 3 with step 0.5 gives 1.5; from 2.8 it gives 3, not 3.3.
    if (to > from) return std::min(to, from + step);
    return std::max(to, from - step);
}

}  // namespace

void CloudAnimation::Start() {
    StartCoroutine(AddNextCloud());
}

engine::Task CloudAnimation::AddNextCloud() {
    co_await engine::WaitForSeconds{engine::Random::Range(minDelay, maxDelay)};
    instantiateCloud = true;
}

void CloudAnimation::Update() {
    if (instantiateCloud) {
        // Cleared first, and the next wait starts below even when no cloud could be made, so the
        // cycle goes on with an empty template list.
        instantiateCloud = false;
        if (!cloudsToInstantiate.empty()) {
            int index = engine::Random::Range(0, static_cast<int>(cloudsToInstantiate.size()));
            float y = engine::Random::Range(minY, maxY);
            const auto& t = cloudsToInstantiate[static_cast<size_t>(index)];
            if (t)
                if (engine::GameObject* cloud =
                        engine::Engine::Get().Instantiate(*t, {0, 0, 0}, 0, &transform())) {
                    // In the camera's space, on the world's plane.
                    cloud->transform().SetLocalPosition({SpawnX(*t), y, -transform().Position().z});
                    // Appended at the end: DestroyCloudsScript takes the front entry as the
                    // oldest.
                    clouds.push_back(cloud->SelfRef());
                }
        }
        StartCoroutine(AddNextCloud());
    }
    // Without a target, clouds still appear but do not drift.
    if (!box) return;
    float goal = box->transform().Position().x;
    float step = speed * engine::Time::deltaTime();
    for (auto& cloud : clouds)
        if (cloud) {
            engine::Vec3 p = cloud->transform().Position();
            cloud->transform().SetPosition({Towards(p.x, goal, step), p.y, p.z});
        }
}

// The list of live clouds and the due flag are run-time state and are not registered.
BRAMBLE_COMPONENT(CloudAnimation) {
    r.Field("cloudsToInstantiate", &CloudAnimation::cloudsToInstantiate)
        .Field("maxDelay", &CloudAnimation::maxDelay)
        .Field("minDelay", &CloudAnimation::minDelay)
        .Field("maxY", &CloudAnimation::maxY)
        .Field("minY", &CloudAnimation::minY)
        .Field("box", &CloudAnimation::box)
        .Field("speed", &CloudAnimation::speed);
}

}  // namespace game
