#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/sprite.h"

namespace game {

/// Marks the honey pots by shape as well as colour when the player asks for it (an assist
/// option for colour-blind players): every picture of a pot in the scene, in the world or on
/// the interface, gets a small badge with its own shape, shown while the option is on. One in
/// each scene that shows pots.
class ShapeMarks : public engine::Component {
  public:
    /// The pictures to mark, and each one's badge (same order): yellow, blue and red pots.
    std::vector<std::shared_ptr<engine::Sprite>> pictures, marks;
    /// The badge's width as a fraction of the picture's.
    float markSize = 0.42f;

    /// Marks the pots once the scene is set up, and again whenever the option changes.
    void LateUpdate() override;
    /// The badges made so far (for tests: each is an object named "Shape Mark").
    int marksMade() const { return marksMade_; }

  private:
    void Apply(bool on);
    int seenChanges_ = -1;
    int marksMade_ = 0;
    int framesSeen_ = 0;
};

}  // namespace game
