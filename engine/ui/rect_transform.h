#pragma once

#include <array>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Canvas;

/// A 2D affine map of the interface: canvas = M * local.
struct UiMatrix {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx; y' = b x + d y + ty
    /// Maps a point.
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// This map followed by nothing else: M * o.
    UiMatrix operator*(const UiMatrix& o) const;
    /// The inverse map (identity if singular).
    UiMatrix Inverse() const;
    /// Translation, then rotation (degrees, counter-clockwise), then scale.
    static UiMatrix Trs(Vec2 t, float degrees, Vec2 s);
};

/// Where an element lies: its local-to-canvas map and its rectangle around its pivot.
struct UiLayout {
    UiMatrix toCanvas;  ///< element's local space (origin at its pivot) to canvas pixels
    Vec2 size;          ///< rectangle size in reference pixels
    Vec2 pivot{0.5f, 0.5f};
    /// The rectangle in local space (lower-left corner and size).
    Rect LocalRect() const { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }
    /// The four corners in canvas pixels: lower-left, upper-left, upper-right, lower-right.
    std::array<Vec2, 4> Corners() const;
    /// Axis-aligned bounds in canvas pixels.
    Rect CanvasBounds() const;
    /// True if canvas point `p` lies inside the rectangle.
    bool Contains(Vec2 p) const;
};

/// The rectangle of an interface element, laid out inside its parent element's rectangle.
/// Sizes and positions are in canvas reference pixels (1700 x 960).
///
/// The element's size is the parent size times (anchorMax - anchorMin) plus sizeDelta. Its
/// pivot sits at the anchor point plus the Transform's localPosition, where the anchor point is
/// the spot between anchorMin and anchorMax picked by the pivot, in the parent's rectangle. With
/// both anchors and the pivot at the centre, localPosition is the offset from the parent's
/// centre, so a tween of localPosition moves the element (a banner at (0, -300) is 300 px below).
/// Rotation and scale of the Transform turn and scale the element about its pivot.
class RectTransform : public Component {
  public:
    /// Lower-left and upper-right anchors, fractions of the parent's rectangle.
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    /// The point of the rectangle that its position places, as a fraction of its size.
    Vec2 pivot{0.5f, 0.5f};
    /// Size added to the anchors' span, in reference pixels.
    Vec2 sizeDelta{100, 100};

    /// The Transform's localPosition x and y.
    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);
    /// The rectangle's size in reference pixels.
    Vec2 RectSize() const;
    /// Sets sizeDelta so the rectangle becomes `size` (given the current anchors).
    void SetSize(Vec2 size);
    /// The element's layout now (walks up to its canvas).
    UiLayout Layout() const;
    /// The canvas this element is drawn by (the top-most canvas above it), or nullptr.
    Canvas* canvas() const;
};

/// The layout of any object under a canvas: a RectTransform's rectangle, or a zero-size point at
/// the Transform's localPosition from the parent's pivot for plain objects. Canvas roots cover
/// the whole reference canvas.
UiLayout LayoutOf(const Transform& t);
/// The layout of `t` given its parent's layout (used by top-down walks).
UiLayout LayoutInParent(const Transform& t, const UiLayout& parent);

}  // namespace engine
