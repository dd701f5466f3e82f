#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class ExperienceBar;

/// The popup of a failed run: the run's coins, the new coin total, the stage and level lines,
/// its own experience bar and two buttons (replay, level selection). Hidden until shown.
class GameOverPopUp : public engine::Component {
  public:
    engine::Ref<engine::Text> coinsText;  ///< the run's coins
    engine::Ref<engine::Text> totalText;  ///< the coin total with the run's coins
    engine::Ref<engine::Text> stageText;  ///< "STAGE n"
    engine::Ref<engine::Text> levelText;  ///< "Level n"
    /// The bar that fills with the run's experience when the run does not level up.
    engine::Ref<ExperienceBar> experienceBar;
    /// Replay and level selection: transparent and not interactable at first.
    std::vector<engine::Ref<engine::Button>> buttons;

    /// Fills the texts with the failed run's results (numbers in decimal).
    void SetResults(int stageNumber, int levelNumber, int coins, int totalCoins);
    /// Shows `totalCoins` as the coin total (the balance after a purchase in the level's store).
    void ShowTotal(int totalCoins);
    /// Activates the popup.
    void Show();
    /// Deactivates the popup (while a level-up plays on the separate bar).
    void Hide();
    /// Makes both buttons pressable, or not.
    void SetButtonsInteractable(bool on);
    /// True once both buttons are pressable.
    bool ButtonsInteractable() const;
};

}  // namespace game
