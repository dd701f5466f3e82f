#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace game {

/// Fewer flashes for players who ask for them (an assist option): while it is on, particle
/// effects are drawn faint and the pulsing pictures hold still. The game has no screen shake.
/// One in each scene that has such effects; the effects are as designed again when it goes.
class CalmEffects : public engine::Component {
  public:
    /// Objects whose Animator pulses (the power-up frame on the HUD).
    std::vector<engine::Ref<engine::GameObject>> pulses;
    /// How much of their opacity particles keep while the option is on.
    float particleOpacity = 0.35f;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void Apply();
    int seenChanges_ = -1;
};

}  // namespace game
