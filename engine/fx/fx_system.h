#pragma once

#include "engine/core/engine.h"
#include "engine/core/ref.h"

namespace engine {

class VirtualCamera;

/// Runs the effects each frame in the engine's Render hook, after every LateUpdate: first the
/// live virtual camera moves and is applied to the main camera (see VirtualCamera for how it
/// shares the camera with a follow component), then trails drop their points, then particle
/// systems, trails and sprite-mesh parts submit their drawing. Particles simulate in their own
/// Update. Add it with AddFxSystem BEFORE the render system, so the view the renderer reads
/// is the one the virtual camera set in the same frame.
class FxSystem : public System {
  public:
    void Render() override;

  private:
    void ApplyVirtualCamera();
    Ref<VirtualCamera> lastLive_;
    float lastLens_ = 0;
};

/// Makes the fx system and adds it to `engine` (before AddRenderSystem; a warning is logged if
/// the renderer is already there).
FxSystem& AddFxSystem(Engine& engine);

}  // namespace engine
