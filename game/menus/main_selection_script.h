#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/sprite.h"

namespace game {

/// The stage selection screen: loads the per-stage values of the save file, opens stage 0 and
/// writes the first save file on the very first run.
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
    /// Star total of the open stages, computed at start.
    int sum = 0;

    void Start() override;
};

}  // namespace game
