#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
struct Template;
}

namespace game {

class LevelSelectionScript;

/// The level selection's buttons that play a kept best run back: one beside each open level
/// that has one (a small play button, from a template). On the level selection's object.
class WatchBestRuns : public engine::Component {
  public:
    /// The button put beside a level's button; its WatchBestRunButton plays that level back.
    std::shared_ptr<engine::Template> buttonTemplate;
    /// Where it goes, from the level button's centre, in reference pixels.
    float offsetX = 100, offsetY = -30;

    /// Puts the buttons once the level selection has opened the levels.
    void LateUpdate() override;
    /// The buttons made (for tests).
    int buttonsMade() const { return made_; }

  private:
    bool placed_ = false;
    int made_ = 0;
};

/// One play-back button: the level it plays back, and the press that starts it.
class WatchBestRunButton : public engine::Component {
  public:
    /// The level of the shown stage, counted from 0.
    int level = 0;
    /// Chooses the level as its button would, marked to play the kept run back.
    void Pressed();
};

}  // namespace game
