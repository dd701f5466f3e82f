/*
 * Eases an object toward its target's clamped position each frame.
 */
#include "game/level/camera.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"

namespace game {

void camera::Update() {
    if (!target) return;
    engine::Vec3 t = target->transform().Position();
    engine::Vec3 p = transform().Position();
    // The inner max keeps the clamp range valid: an xMax below xMin pins x to xMin.
    engine::Vec3 goal{std::clamp(t.x, xMin, std::max(xMin, xMax)),
                      std::clamp(t.y, yMin, std::max(yMin, yMax)), p.z};
    // With a goal of 8, x goes 0, 4, 6, 7.
    transform().SetPosition(engine::Lerp(p, goal, 0.5f));
}

BRAMBLE_COMPONENT(camera) {
    r.Field("target", &camera::target)
        .Field("xMin", &camera::xMin)
        .Field("xMax", &camera::xMax)
        .Field("yMin", &camera::yMin)
        .Field("yMax", &camera::yMax);
}

}  // namespace game
