/*
 * Registers the announcement's panel and effect under their field names.
 */
#include "game/level/level_up_pop_up.h"

#include "engine/core/registry.h"
#include "engine/fx/particle_system.h"

namespace game {

BRAMBLE_COMPONENT(LevelUpPopUp) {
    r.Field("panel", &LevelUpPopUp::panel).Field("effect", &LevelUpPopUp::effect);
}

}  // namespace game
