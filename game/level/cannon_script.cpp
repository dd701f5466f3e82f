#include "game/level/cannon_script.h"

#include "engine/core/registry.h"

namespace game {

BRAMBLE_COMPONENT(CannonScript) {
    r.Field("cannonSpeed", &CannonScript::cannonSpeed).Field("cannonForce", &CannonScript::cannonForce);
}

BRAMBLE_COMPONENT(SpringBoardScript) {
    r.Field("springSpeed", &SpringBoardScript::springSpeed)
        .Field("springForce", &SpringBoardScript::springForce);
}

}  // namespace game
