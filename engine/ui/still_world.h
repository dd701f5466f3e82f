#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

/// Put on a popup's dimmed background (an Image): while it is enabled the level behind stands
/// still, so the renderer draws the world and the interface under the dim once into a picture
/// and shows that picture each frame instead (see HoldWorldStill). Once the dim's colour has
/// stood still for a few frames it is drawn into the picture too.
class StillWorld : public Component {
  public:
    ~StillWorld() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

  private:
    Color last_;
    int steady_ = 0;
};

}  // namespace engine
