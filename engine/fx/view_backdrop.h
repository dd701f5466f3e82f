#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Camera;

/// A picture behind the world that always fills the main camera's view (the sky): its object,
/// a child of the camera with a SpriteRenderer, keeps the scale it was given while that covers
/// the view, and is scaled up as far as the view grows past it (a launch widening the lens). The
/// fx system places it each frame after the virtual camera has set the lens, before drawing.
class ViewBackdrop : public Component {
  public:
    /// Kept beyond each edge of the view, as a share of the view's size.
    float margin = 0.02f;

    ~ViewBackdrop() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Scales the picture to cover what `camera` sees (the fx system calls it each frame).
    void Place(const Camera& camera);
    /// The enabled backdrops.
    static const std::vector<ViewBackdrop*>& Enabled();

  private:
    bool listed_ = false;
    bool placed_ = false;
    Vec3 baseScale_{1, 1, 1};  // the scale the content gave, never gone below
};

}  // namespace engine
