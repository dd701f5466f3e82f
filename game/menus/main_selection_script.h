#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/sprite.h"

namespace game {

/// The stage selection screen ("2. Main Selection Scene"): loads the per-stage values of the
/// save file, draws the open stages with their stars and the total, and records the chosen
/// stage. On the very first run it opens stage 0 and writes the first save file instead of
/// drawing. The scene change is the stage button's own GoToNextSceneScript.
///
/// Stage button layout: child 0 holds, as its child 2, the text with the stage's stars; child 2
/// is the lock picture (which also keeps a locked stage from being pressed).
class MainSelectionScript : public engine::Component {
  public:
    /// The stage buttons in stage order; each button's name is its stage progress key.
    std::vector<engine::Ref<engine::GameObject>> stages;
    /// Picture of each stage's button when the stage is open.
    std::vector<std::shared_ptr<engine::Sprite>> stageSprite;
    /// Panel whose child 1 shows the star total.
    engine::Ref<engine::GameObject> totalNumberOfStarsPanel;
    /// Stars a stage can give, shown after the slash.
    std::string maximumStarsInStage;
    /// Read by no code.
    std::string maximumHoneyPotsInStage;
    /// Read by no code.
    engine::Ref<engine::GameObject> loadingScene, loadingText, loadingAdText, loadingBar;
    /// The settings button, locked after a choice.
    engine::Ref<engine::GameObject> settingButton;
    /// Star total of the open stages, computed at start.
    int sum = 0;
    /// Read by no code.
    int number = 0;

    /// Loads the stage values and draws the buttons (first run: opens stage 0 and saves).
    void Start() override;
    /// Draws the open stages and the star total.
    void UpdateLevel();
    /// A stage button: records stage `stageNumber` and locks the screen.
    void ButtonPressed(int stageNumber);

  private:
    void ReportVisit(bool fileFound);
};

}  // namespace game
