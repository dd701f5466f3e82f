#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Image;
class ParticleSystem;
class Text;
}  // namespace engine

namespace game {

/// An experience bar: the fill that shows "Experience", the level badge and its number, and the
/// sparkle played at a level-up. The results popup, the game-over popup and the separate bar of
/// a failed run that levels up each have one.
class ExperienceBar : public engine::Component {
  public:
    /// The fill image; its fill amount (0..1) is the share of the current level earned.
    engine::Ref<engine::Image> fill;
    /// Played on the bar at each level-up.
    engine::Ref<engine::ParticleSystem> levelUpPS;
    /// The level badge, pulsed at a level-up.
    engine::Ref<engine::GameObject> badge;
    /// The badge's number: the experience level.
    engine::Ref<engine::Text> levelText;

    /// Shows `level` on the badge.
    void ShowLevel(int level);
    /// Sets the fill amount at once (no animation).
    void SetFill(float amount);
    /// The fill amount now (0 without a fill image).
    float Fill() const;
};

}  // namespace game
