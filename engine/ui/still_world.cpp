#include "engine/ui/still_world.h"

#include "engine/core/game_object.h"
#include "engine/render/draw_list.h"
#include "engine/ui/graphic.h"

namespace engine {

namespace {
constexpr int kSteadyFrames = 3;
}

StillWorld::~StillWorld() {
    HoldWorldStill(this, false);
}

void StillWorld::OnEnable() {
    steady_ = 0;
    HoldWorldStill(this, true);
}

void StillWorld::OnDisable() {
    HoldWorldStill(this, false);
}

void StillWorld::LateUpdate() {
    // Counted every frame, drawn or not: a headless run draws only the frames it pictures.
    const Graphic* dim = gameObject().GetComponent<Graphic>();
    const Color c = dim ? dim->DrawColor() : Color{};
    const bool same = c.r == last_.r && c.g == last_.g && c.b == last_.b && c.a == last_.a;
    steady_ = same ? steady_ + 1 : 0;
    last_ = c;
    HoldWorldStill(this, true, steady_ >= kSteadyFrames);
}

}  // namespace engine
