#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Animator;
class Button;
class Image;
class ParticleSystem;
class Text;
}  // namespace engine

namespace game {

class ExperienceBar;

/// The results popup of a completed run: the run's score and coins, the new coin total, the stage
/// and level lines, the experience bar, and the star group (three stars, the banner, the
/// all-stars badge and the three result buttons). Hidden until the controller shows it.
class CompletionPopUp : public engine::Component {
  public:
    engine::Ref<engine::Text> scoreText;  ///< the run's score
    engine::Ref<engine::Text> coinsText;  ///< the run's coins
    engine::Ref<engine::Text> totalText;  ///< the coin total with the run's coins
    engine::Ref<engine::Text> stageText;  ///< "STAGE n"
    engine::Ref<engine::Text> levelText;  ///< "Level n"
    /// The bar that fills with the run's experience; slid in to experienceBarShownY and out to -528.
    engine::Ref<ExperienceBar> experienceBar;
    /// Where the bar stands in the popup while it fills (local y): inside the popup's paper.
    float experienceBarShownY = -286;
    /// The stars, banner, badge and buttons; slid in to y -110 for the star award.
    engine::Ref<engine::GameObject> starGroup;
    /// The three star icons, star 1 first; each grows from scale 0 when awarded.
    std::vector<engine::Ref<engine::GameObject>> stars;
    /// The banner ("level complete" or "stage complete"), transparent at first.
    engine::Ref<engine::Image> banner;
    /// The all-stars badge (image and animation); inactive unless all three stars are won.
    engine::Ref<engine::GameObject> badge;
    /// Shown on a run finished at a slower game speed (an assist option): it still counts.
    engine::Ref<engine::GameObject> assistedBadge;
    /// The badge's sparkle.
    engine::Ref<engine::ParticleSystem> badgePS;
    /// Replay, next level, level selection: transparent and not interactable at first.
    std::vector<engine::Ref<engine::Button>> buttons;

    /// Fills the texts with the run's results (numbers in decimal).
    void SetResults(int stageNumber, int levelNumber, int score, int coins, int totalCoins);
    /// Shows `totalCoins` as the coin total (the balance after a purchase in the level's store).
    void ShowTotal(int totalCoins);
    /// Activates the popup.
    void Show();
    /// Shows or hides the assisted-run badge.
    void ShowAssisted(bool assisted);
    /// Makes the three result buttons pressable, or not.
    void SetButtonsInteractable(bool on);
    /// True once every result button is pressable.
    bool ButtonsInteractable() const;
};

}  // namespace game
