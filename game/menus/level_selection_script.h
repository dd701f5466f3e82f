#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/sprite.h"

namespace game {

/// The level selection screen ("3. Vizar Ezev Level Scene Selection Scene"): loads the chosen
/// stage's per-level values, opens the levels the player has reached, decorates the completed
/// ones with their stars and honey pots, and records the chosen level. The scene change is the
/// level button's own GoToNextSceneScript.
///
/// Level button layout: child 0 holds the honey-pot icons (children 0, 1, 2: yellow, blue,
/// red); child 1 holds the star icons (children 0, 1, 2). Both groups are shown for completed
/// levels only.
class LevelSelectionScript : public engine::Component {
  public:
    /// The level buttons in level order.
    std::vector<engine::Ref<engine::GameObject>> levelButtons;
    /// Picture of each level's button when open.
    std::vector<std::shared_ptr<engine::Sprite>> levelSprite;
    /// Panel whose child 1 shows the star total.
    engine::Ref<engine::GameObject> starPanel;
    /// Picture of a won star.
    std::shared_ptr<engine::Sprite> starSprite;
    /// Pictures of a found honey pot: 0 yellow, 1 blue, 2 red.
    std::vector<std::shared_ptr<engine::Sprite>> honeyPotSprite;
    /// The settings button, locked after a choice.
    engine::Ref<engine::GameObject> settingButton;
    /// Star total of the completed levels, computed at start.
    int sum = 0;

    /// Loads the selected stage's level values and draws the buttons.
    void Start() override;
    /// Opens levels 0 to n (n = the stage progress key) and decorates levels 0 to n - 1.
    void UpdateLevel();
    /// Shows level button `i`'s stars and honey pots and adds its stars to the total.
    void OpenLevel(int i);
    /// A level button: records level `levelNumber` and locks the screen.
    void ButtonPressed(int levelNumber);

  private:
    void ReportVisit();
};

}  // namespace game
