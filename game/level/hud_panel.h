#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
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
    /// The panels that grow when the player asks for larger HUD numbers (score, coins, level,
    /// timer), and by how much.
    std::vector<engine::Ref<engine::GameObject>> largePanels;
    float largeScale = 1.3f;
    /// The ghost's score at the same point of its run, under the player's; hidden with no ghost.
    engine::Ref<engine::Text> ghostScoreText;

    /// Applies the larger-numbers option as stored.
    void Start() override;
    /// Applies it again when the player changes it in the settings.
    void Update() override;
    /// Shows the ghost's `score`; a negative score hides the line.
    void ShowGhostScore(int score);
    /// Shows `label` on the ghost's line instead (a play-back of the best run).
    void ShowGhostLabel(const std::string& label);
    /// True when the panels are drawn larger.
    bool large() const { return large_; }

    /// Shows `score` in decimal.
    void ShowScore(int score);
    /// Shows `coins` in decimal.
    void ShowCoins(int coins);
    /// The score as the HUD shows it, read back as a decimal number; `fallback` when unreadable.
    int ShownScore(int fallback) const;

  private:
    void ApplyAssist();
    std::vector<engine::Vec2> restPositions_;
    int seenChanges_ = -1;
    bool large_ = false;
};

}  // namespace game
