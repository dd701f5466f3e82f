/*
 * Keeps particle opacity and a list of animators in step with the reduced-flashing option. Start
 * applies it once, Update applies it again when the options' change counter differs from the one
 * last seen, and OnDestroy sets the shared particle opacity back to 1.
 */
#include "game/menus/calm_effects.h"

#include "engine/anim/animator.h"
#include "engine/core/registry.h"
#include "engine/fx/particle_system.h"
#include "game/state/assist_options.h"

namespace game {

BRAMBLE_COMPONENT(CalmEffects) {
    r.Field("pulses", &CalmEffects::pulses).Field("particleOpacity", &CalmEffects::particleOpacity);
}

void CalmEffects::Start() {
    Apply();
}

void CalmEffects::Update() {
    if (seenChanges_ != AssistOptions::Changes()) Apply();
}

void CalmEffects::OnDestroy() {
    engine::ParticleSystem::SetDrawnOpacity(1);
}

void CalmEffects::Apply() {
    seenChanges_ = AssistOptions::Changes();
    const bool calm = AssistOptions::Load().reducedFlashing;
    engine::ParticleSystem::SetDrawnOpacity(calm ? particleOpacity : 1);
    for (const auto& pulse : pulses) {
        auto* anim = pulse ? pulse->GetComponent<engine::Animator>() : nullptr;
        if (!anim) continue;
        // The speed test keeps an animator that is already still from being rebound at each later
        // option change.
        if (calm && anim->speed != 0) anim->Rebind();  // back to its resting size, then still
        anim->speed = calm ? 0 : 1;
    }
}

}  // namespace game
