#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class ParticleSystem;
}

namespace game {

/// The level-up announcement: a panel scaled up to 1 to show and down to 0 to hide, with a
/// celebration effect that plays while it shows.
class LevelUpPopUp : public engine::Component {
  public:
    /// The panel that grows and shrinks.
    engine::Ref<engine::GameObject> panel;
    /// Played while the panel shows; shrunk with it when it closes.
    engine::Ref<engine::ParticleSystem> effect;
};

}  // namespace game
