#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tasks/task.h"

namespace engine {
struct Template;
}

namespace game {

/// The background clouds, a component of the main camera: after a random pause a copy of a
/// random cloud template appears at the template's own x and a random y, and every cloud
/// drifts towards the x of `box`. The clouds ride with the view (they are the camera's
/// children), so they drift across the screen however fast the character runs.
class CloudAnimation : public engine::Component {
  public:
    /// Live clouds, oldest first (DestroyCloudsScript removes the first).
    std::vector<engine::Ref<engine::GameObject>> clouds;
    /// Cloud templates; a template's own x is the spawn x.
    std::vector<std::shared_ptr<engine::Template>> cloudsToInstantiate;
    /// Range (s) of the random pause between clouds.
    float maxDelay = 0, minDelay = 0;
    /// Range of the random spawn y.
    float maxY = 0, minY = 0;
    /// The drift target: its x is where clouds go.
    engine::Ref<engine::GameObject> box;
    /// Drift speed (units/s).
    float speed = 0;
    /// A cloud is due in this frame.
    bool instantiateCloud = false;

    void Start() override;
    void Update() override;
    /// Waits a random pause in [minDelay, maxDelay] game seconds, then asks for a cloud.
    engine::Task AddNextCloud();
};

}  // namespace game
