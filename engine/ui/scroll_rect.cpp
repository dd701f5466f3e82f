/*
 * Moves a content rectangle inside a viewport, by dragging or by gliding after a release.
 * BeginDrag, Drag and EndDrag record the pointer, and all movement goes through ScrollBy, which
 * limits it with ClampOffset. LateUpdate measures the speed during a drag from the content's real
 * movement, then uses that speed for the glide, so prevContent_ must be refreshed at the end of
 * each update.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {

namespace {

// Canvas pixels per local unit of the content's parent (1 unless a parent is scaled).
Vec2 ParentScale(const RectTransform& content) {
    const Transform* parent = content.transform().Parent();
    if (!parent) return {1, 1};
    UiMatrix m = LayoutOf(*parent).toCanvas;
    // The lengths of the matrix columns give the scale on each axis even under rotation. Zero is
    // replaced by 1 because ScrollBy divides by the result.
    float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
    return {sx > 0 ? sx : 1, sy > 0 ? sy : 1};
}

}  // namespace

RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return gameObject().GetComponent<RectTransform>();
}

// Returns the correction to add to delta, not the final movement. With a view of 0..400 and
// content of 0..1000, a delta of +30 gives -30, and a delta of -700 gives +100, so the content
// stops at -600. A disabled axis gets 0.
Vec2 ScrollRect::ClampOffset(Vec2 delta) const {
    RectTransform* c = content.get();
    RectTransform* v = ViewRect();
    if (!c || !v) return {};
    Rect view = v->Layout().CanvasBounds();
    Rect box = c->Layout().CanvasBounds();
    // Content smaller than the view is treated as view-sized, placed by its pivot.
    if (box.w < view.w) {
        // Widening by the pivot decides where small content rests: pivot.x 0 holds it at the left
        // edge, and pivot.y 1 in the block below holds it at the top. It also makes the box at
        // least as large as the view, so the two edge tests cannot both demand a correction.
        float diff = view.w - box.w;
        box.x -= diff * c->pivot.x;
        box.w = view.w;
    }
    if (box.h < view.h) {
        float diff = view.h - box.h;
        box.y -= diff * c->pivot.y;
        box.h = view.h;
    }
    Vec2 offset;
    if (horizontal) {
        float minOffset = view.x - (box.x + delta.x),
              maxOffset = (view.x + view.w) - (box.x + box.w + delta.x);
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        float minOffset = view.y - (box.y + delta.y),
              maxOffset = (view.y + view.h) - (box.y + box.h + delta.y);
        if (minOffset < -0.001f)
            offset.y = minOffset;
        else if (maxOffset > 0.001f)
            offset.y = maxOffset;
    }
    return offset;
}

void ScrollRect::ScrollBy(Vec2 delta) {
    RectTransform* c = content.get();
    if (!c) return;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    // Even a zero delta can move the content here, if it is out of bounds after a resize, for
    // example.
    delta += ClampOffset(delta);
    if (delta.x == 0 && delta.y == 0) return;
    Vec2 s = ParentScale(*c);
    // The delta is in canvas pixels but the position is in the parent's units, so under a parent
    // scaled by 2 a 10 pixel drag changes it by 5.
    c->SetAnchoredPosition(c->anchoredPosition() + Vec2{delta.x / s.x, delta.y / s.y});
}

void ScrollRect::BeginDrag(Vec2 p) {
    if (!isActiveAndEnabled() || !content) return;
    dragging_ = true;
    lastPointer_ = p;
    velocity = {};
    prevContent_ = content->anchoredPosition();
}

void ScrollRect::Drag(Vec2 p) {
    if (!dragging_) return;
    Vec2 delta = p - lastPointer_;
    // Steps are relative to the last pointer, so movement lost at an edge is not stored up and the
    // content responds at once when the drag turns back.
    lastPointer_ = p;
    ScrollBy(delta);
}

void ScrollRect::EndDrag() {
    // The velocity is kept on purpose: LateUpdate glides on with it.
    dragging_ = false;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    float dt = Time::unscaledDeltaTime();
    // Protects the division by dt below.
    if (dt <= 0) return;
    Vec2 pos = c->anchoredPosition();
    if (dragging_) {
        // The gliding speed follows the drag, smoothed over a few frames.
        Vec2 now = (pos - prevContent_) / dt;
        // At 60 frames per second each frame closes about a sixth of the gap to the measured
        // speed; the cap prevents overshoot when a frame lasts longer than 0.1 s.
        velocity = velocity + (now - velocity) * std::min(1.0f, dt * 10);
    } else if (inertia && (velocity.x != 0 || velocity.y != 0)) {
        // Raising to the power dt makes the decay independent of frame rate: at 0.135, a speed of
        // 600 falls to 81 after one second.
        float keep = std::pow(decelerationRate, dt);
        velocity = velocity * keep;
        // Exponential decay never reaches zero by itself, so speeds below 1 are cut off to end the
        // glide.
        if (std::fabs(velocity.x) < 1) velocity.x = 0;
        if (std::fabs(velocity.y) < 1) velocity.y = 0;
        Vec2 before = c->anchoredPosition();
        ScrollBy(velocity * dt);
        Vec2 moved = c->anchoredPosition() - before;
        // Stopped by an edge: the glide ends on that axis.
        if (std::fabs(moved.x) < std::fabs(velocity.x * dt) * 0.5f) velocity.x = 0;
        if (std::fabs(moved.y) < std::fabs(velocity.y * dt) * 0.5f) velocity.y = 0;
    } else if (!inertia) {
        velocity = {};
    }
    if (!horizontal) velocity.x = 0;
    if (!vertical) velocity.y = 0;
    prevContent_ = c->anchoredPosition();
}

// Clears the speed as well, so a view that is enabled again does not resume an old glide.
void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity = {};
}

}  // namespace engine
