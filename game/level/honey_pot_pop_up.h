#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class ParticleSystem;
class Text;
}  // namespace engine

namespace game {

/// The honey-pot reveal of the results: the yellow, blue and red pots (each at scale 0 until
/// revealed, each with its sparkle) and the summary line (at scale 0 until shown).
class HoneyPotPopUp : public engine::Component {
  public:
    /// The pot icons: yellow, blue, red.
    std::vector<engine::Ref<engine::GameObject>> pots;
    /// The sparkle of each pot, in the same order.
    std::vector<engine::Ref<engine::ParticleSystem>> potEffects;
    /// The summary line, scaled up after the last pot.
    engine::Ref<engine::GameObject> summary;

    /// The summary for `found` pots: "One Honey Pot Found", "Two ..." or "All ..." (empty for 0).
    static std::string SummaryText(int found);
    /// Writes the summary for `found` pots.
    void SetSummary(int found);
};

}  // namespace game
