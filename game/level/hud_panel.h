#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

/// The head-up display's parts that show numbers and pictures during a run: the score, the
/// coin count and the picture of the power-up in use. On the HUD's canvas object.
class HudPanel : public engine::Component {
  public:
    /// The run's score.
    engine::Ref<engine::Text> scoreText;
    /// The run's coin count.
    engine::Ref<engine::Text> coinsText;
    /// The picture inside the power-up frame.
    engine::Ref<engine::Image> powerUpPicture;

    /// Shows `score` in decimal.
    void ShowScore(int score);
    /// Shows `coins` in decimal.
    void ShowCoins(int coins);
    /// The score as the HUD shows it, read back as a decimal number; `fallback` when unreadable.
    int ShownScore(int fallback) const;
};

}  // namespace game
