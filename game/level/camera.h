#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

/// A simple clamped follow for any scene that places it: each frame the object moves halfway to
/// its target's position clamped to the bounds (its own z kept), so it catches up in fewer
/// seconds on a faster display.
class camera : public engine::Component {
  public:
    /// What the camera follows.
    engine::Ref<engine::GameObject> target;
    /// Bounds of the followed position.
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;

    void Update() override;
};

}  // namespace game
