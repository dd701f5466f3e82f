/*
 * Computes where interface elements lie by chaining affine maps from the reference canvas down to
 * the element. LayoutInParent does a single step, and LayoutOf collects the ancestors and repeats
 * that step from the top. Nothing is cached: RectSize, Layout and SetSize walk the hierarchy anew
 * each time, so results follow the current transforms but cost grows with depth.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"

namespace engine {

// The right-hand map is applied first, so parent * child takes a child's local point to the
// canvas.
UiMatrix UiMatrix::operator*(const UiMatrix& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

UiMatrix UiMatrix::Inverse() const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The inverse translation is the old one passed through the inverted 2 x 2 part and negated,
    // so Apply undoes the shift and the turn together.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

UiMatrix UiMatrix::Trs(Vec2 t, float degrees, Vec2 s) {
    float r = degrees * kDegToRad, cs = std::cos(r), sn = std::sin(r);
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
}

std::array<Vec2, 4> UiLayout::Corners() const {
    Rect r = LocalRect();
    return {toCanvas.Apply({r.x, r.y}), toCanvas.Apply({r.x, r.y + r.h}),
            toCanvas.Apply({r.x + r.w, r.y + r.h}), toCanvas.Apply({r.x + r.w, r.y})};
}

// A rotated or negatively scaled element can have any corner lowest or leftmost, so all four are
// compared.
Rect UiLayout::CanvasBounds() const {
    auto c = Corners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (Vec2 p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Testing in local space keeps the check exact for rotated elements, which CanvasBounds would
// overestimate.
bool UiLayout::Contains(Vec2 p) const {
    return LocalRect().Contains(toCanvas.Inverse().Apply(p));
}

UiLayout LayoutInParent(const Transform& t, const UiLayout& parent) {
    UiLayout out;
    Vec3 lp = t.LocalPosition();
    Vec3 ls = t.LocalScale();
    Vec2 origin{lp.x, lp.y};
    if (auto* rt = t.gameObject().GetComponent<RectTransform>()) {
        Rect pr = parent.LocalRect();
        Vec2 span = rt->anchorMax - rt->anchorMin;
        // Anchors 0 and 1 in a 1700 wide parent with sizeDelta.x of -100 give a width of 1600.
        // Equal anchors make the span zero, leaving sizeDelta as the size.
        out.size = {pr.w * span.x + rt->sizeDelta.x, pr.h * span.y + rt->sizeDelta.y};
        out.pivot = rt->pivot;
        Vec2 anchorRef{pr.x + pr.w * (rt->anchorMin.x + span.x * rt->pivot.x),
                       pr.y + pr.h * (rt->anchorMin.y + span.y * rt->pivot.y)};
        origin += anchorRef;
    }
    // The parent's map goes on the left, so its rotation and scale also act on this element's
    // offset.
    out.toCanvas = parent.toCanvas * UiMatrix::Trs(origin, t.LocalRotation(), {ls.x, ls.y});
    return out;
}

UiLayout LayoutOf(const Transform& t) {
    // The chain from the top-most canvas (or the root) down to `t`.
    std::vector<const Transform*> chain;
    size_t top = 0;
    bool haveCanvas = false;
    for (const Transform* p = &t; p; p = p->Parent()) {
        chain.push_back(p);
        if (p->gameObject().GetComponent<Canvas>()) {
            // Overwritten at each canvas met on the way up, so the top-most one wins and nested
            // canvases are laid out like ordinary elements.
            top = chain.size() - 1;
            haveCanvas = true;
        }
    }
    if (!haveCanvas) top = chain.size() - 1;
    UiLayout layout = Canvas::RootLayout();
    // The top-most canvas takes the root layout as it is, and its own Transform is ignored.
    // Without a canvas, the hierarchy's root object is placed inside the reference canvas like a
    // child.
    if (!haveCanvas) layout = LayoutInParent(*chain[top], layout);
    // The test happens before the decrement, so the unsigned index runs from top - 1 down to 0
    // without wrapping, and the body is skipped when t is itself the top.
    for (size_t i = top; i-- > 0;) layout = LayoutInParent(*chain[i], layout);
    return layout;
}

Vec2 RectTransform::anchoredPosition() const {
    return transform().LocalPosition().XY();
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
    Vec3 lp = transform().LocalPosition();
    transform().SetLocalPosition({p.x, p.y, lp.z});
}

Vec2 RectTransform::RectSize() const {
    return LayoutOf(transform()).size;
}

void RectTransform::SetSize(Vec2 size) {
    Vec2 current = RectSize();
    // Size is the anchor span plus sizeDelta, so adding the difference is enough: going from 300
    // to 500 adds 200 whatever the parent's size.
    sizeDelta += size - current;
}

UiLayout RectTransform::Layout() const {
    return LayoutOf(transform());
}

Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    for (const Transform* p = &transform(); p; p = p->Parent())
        if (auto* c = p->gameObject().GetComponent<Canvas>()) found = c;
    return found;
}

}  // namespace engine
