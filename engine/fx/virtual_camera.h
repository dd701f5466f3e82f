#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class GameObject;

/// A virtual camera: a point of view that follows a target with damping and carries a lens
/// size. It does not draw; while it is the live one (the enabled one with the highest
/// `priority`, the latest enabled on a tie) the fx system puts the main camera where it is.
///
/// Sharing the main camera with a follow component of the game: the fx system applies the live
/// virtual camera after every LateUpdate, just before the world is drawn, so it sets the main
/// camera's position last in the frame and a follow component on the camera is overruled while
/// a virtual camera is live. With `follow` null the virtual camera stays where it is and holds
/// the main camera there (the character falls out of view), moving only as far as its kept
/// object needs. The lens size is written to the
/// main camera when the virtual camera becomes live and whenever `orthographicSize` changes;
/// between those changes the camera's own size may be tweened freely (the speed-boost zoom).
/// Confining and keeping in view measure the view by the main camera's size as it is then, so a
/// tweened zoom stays inside the rectangle too.
///
/// Each step, in order: the goal (target plus offset, within the follow bounds), the damped
/// approach to it, the kept object pulled into the view (and clear of its areas), the confining
/// rectangle. So the rectangle has the last word: a view never leaves it for an object.
class VirtualCamera : public Component {
  public:
    VirtualCamera() = default;
    ~VirtualCamera() override;

    /// The object followed; null: stay where it is (but for the kept object).
    Ref<GameObject> follow;
    /// Lens: half the view height in world units, given to the main camera.
    float orthographicSize = 5;
    /// Offset from the target's position to the view's centre, in world units.
    Vec2 offset{0, 0};
    /// Seconds to close most (99%) of the distance to the target on x and y; 0 snaps.
    Vec2 damping{0.5f, 0.5f};
    /// The enabled virtual camera with the highest priority is live.
    int priority = 10;
    /// Keeps the view inside the world rectangle [confineMin, confineMax] (a level's ground and
    /// ends): the view's half height is the lens size, its half width that times the main
    /// camera's aspect. Where the rectangle is smaller than the view, the view is centred on it.
    bool confine = false;
    /// Lower-left and upper-right corners of the confining rectangle, in world units.
    Vec2 confineMin{0, 0}, confineMax{0, 0};
    /// Bounds of the goal, the view's centre while it follows (a level's camera bounds): the
    /// kept object and the confining rectangle may still move the view beyond them.
    bool boundFollow = false;
    Vec2 followMin{0, 0}, followMax{0, 0};
    /// An object that stays whole in the view however far the damping lags: the drawn boxes of
    /// its sprite-mesh parts and of its descendants' (null: none).
    Ref<GameObject> keepInView;
    /// Areas of the screen along its top that the kept object stays out of (the HUD's panels),
    /// as fractions of the view (0 to 1, lower-left origin): the view rises until the object is
    /// below each area it is under.
    std::vector<Rect> keepClear;
    /// Room (world units) kept between the object and the view's edges and those areas.
    float keepMargin = 0.05f;

    /// Moves towards the target by `dt` seconds of damping (the fx system calls it each frame).
    void Step(float dt);
    /// Jumps onto the target at once (after a cut).
    void SnapToFollow();

    void OnEnable() override;
    void OnDisable() override;

    /// The live virtual camera, or nullptr.
    static VirtualCamera* Live();

    /// The union of the drawn boxes of `o`'s visible sprite-mesh parts and its active
    /// descendants'; false when none is drawn.
    static bool DrawnBounds(const GameObject& o, Rect& out);

  private:
    Vec2 Goal() const;
    Vec2 HalfView() const;
    Vec2 Kept(Vec2 p) const;
    Vec2 Confined(Vec2 p) const;
    bool listed_ = false;
};

}  // namespace engine
