#pragma once

#include "engine/core/component.h"
#include "engine/core/field_traits.h"
#include "engine/core/ref.h"
#include "engine/ui/rect_transform.h"

namespace engine {

/// A scrolling view: dragging inside it moves `content` within `viewport` along the enabled
/// axes. The content is clamped so it never leaves a gap inside the viewport; releasing a drag
/// lets it glide on (inertia) and slow down.
class ScrollRect : public Component {
  public:
    /// The moving rectangle (the entries' parent).
    Ref<RectTransform> content;
    /// The visible window; defaults to the scroll view's own rectangle.
    Ref<RectTransform> viewport;
    /// Which axes the drag moves; switching one off stops it at once.
    bool horizontal = true, vertical = true;
    /// Keep gliding after a release.
    bool inertia = true;
    /// Fraction of the gliding speed left after one second.
    float decelerationRate = 0.135f;

    /// Gliding speed in reference pixels per second.
    Vec2 velocity;
    /// True while a pointer drags the view.
    bool dragging() const { return dragging_; }

    /// A drag begins at canvas point `p` (the interface system calls these).
    void BeginDrag(Vec2 p);
    /// The dragging pointer is now at canvas point `p`.
    void Drag(Vec2 p);
    /// The drag ended.
    void EndDrag();
    /// Moves the content by `delta` reference pixels on the enabled axes, clamped.
    void ScrollBy(Vec2 delta);
    /// How far the content must move to leave no gap in the viewport (0 when in bounds).
    Vec2 ClampOffset(Vec2 delta) const;

    /// Follows the drag speed, or glides and slows down after a release.
    void LateUpdate() override;
    /// Drops a drag in progress.
    void OnDisable() override;

  private:
    RectTransform* ViewRect() const;
    bool dragging_ = false;
    Vec2 lastPointer_;
    Vec2 startContent_;
    Vec2 startPointer_;
    Vec2 prevContent_;
};

}  // namespace engine
