#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace game {

/// The level's follow camera, on the main camera beside the level controller: a smoothed follow
/// of a point on the character, clamped to the level's camera bounds, that the character can
/// switch off (killed, finish).
class Camera2DFollow : public engine::Component {
  public:
    /// The shared follow camera: the one created last.
    static inline engine::Ref<Camera2DFollow> instance;

    /// The point followed. When none is set, the character in play is followed.
    engine::Ref<engine::GameObject> target;
    /// Smoothing time (s) of the follow; the character sets 0.5 on every grounded step.
    float smoothTime = 0;
    /// Bounds of the camera position, taken from the level controller at start.
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    /// State of the smoothing.
    engine::Vec3 m_CurrentVelocity;
    /// The camera follows while true.
    bool followPlayer = false;
    /// Offset of the followed point in the target's own axes.
    float posX = 0, posY = 0;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    /// Reads the bounds of the level being played from the controller on the same object.
    void SetCamera();
};

/// Critically damped smoothing of `current` towards `target` over `smoothTime` seconds, with
/// `velocity` as its state, advanced by `dt` seconds; never overshoots the target.
engine::Vec3 SmoothDamp(engine::Vec3 current, engine::Vec3 target, engine::Vec3& velocity, float smoothTime,
                        float dt);

}  // namespace game
