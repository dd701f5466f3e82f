#include "game/level/falling_crate.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "game/state/game_manager.h"

namespace game {

namespace {

// A crate falls as the character does (the project's gravity times the character's scale of it).
constexpr float kCrateGravity = 9.81f * 3;

}  // namespace

bool FallingCrate::Falling() const {
    return transform().Position().y > restY;
}

void FallingCrate::FixedUpdate() {
    if (GameManager::gamePaused || !Falling()) return;
    float dt = engine::Time::fixedDeltaTime();
    fallSpeed += kCrateGravity * dt;
    engine::Vec3 p = transform().Position();
    p.y = std::max(restY, p.y - fallSpeed * dt);
    transform().SetPosition(p);
    if (p.y <= restY) fallSpeed = 0;
}

BRAMBLE_COMPONENT(FallingCrate) {
    r.Field("restY", &FallingCrate::restY);
}

}  // namespace game
