/*
 * Binds the Animator's fields and methods to names in the component registry, after installing the
 * animation loaders.
 */
#include "engine/anim/register_anim.h"

#include "engine/anim/animator.h"
#include "engine/core/registry.h"

namespace engine {

BRAMBLE_COMPONENT(Animator) {
    // The cast fixes which signature of Play is bound: one string, no result.
    r.Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Field("useUnscaledTime", &Animator::useUnscaledTime)
        .Method("Play", static_cast<void (Animator::*)(const std::string&)>(&Animator::Play))
        .Method("Rebind", &Animator::Rebind);
}

void RegisterAnimComponents() {
    RegisterAnimLoaders();
    BRAMBLE_REGISTER(Animator);
}

}  // namespace engine
