#include "game/level/destroy_clouds_script.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "game/level/cloud_animation.h"
#include "game/state/tags.h"

namespace game {

void DestroyCloudsScript::OnTriggerEnter2D(engine::Collider2D& other) {
    engine::GameObject& cloud = other.gameObject();
    if (!cloud.CompareTag(tags::cloud)) return;
    engine::Engine::Get().Destroy(&cloud);
    // The oldest entry: the cloud that got here, as long as clouds arrive in the order they came.
    engine::Camera* main = engine::Camera::main();
    if (auto* spawner = main ? main->gameObject().GetComponent<CloudAnimation>() : nullptr)
        if (!spawner->clouds.empty()) spawner->clouds.erase(spawner->clouds.begin());
}

BRAMBLE_COMPONENT(DestroyCloudsScript) {}

}  // namespace game
