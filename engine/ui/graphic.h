#pragma once

#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/ui/rect_transform.h"

namespace engine {

/// A drawn interface element (Image, Text). The interface system calls Draw once per drawn
/// frame, in hierarchy order.
class Graphic : public Component {
  public:
    /// Tint and opacity (tweens fade `color.a`).
    Color color{1, 1, 1, 1};
    /// Whether the element catches the pointer (blocks touches behind it, counts for
    /// UI::IsPointerOverGameObject).
    bool raycastTarget = true;
    /// Colour set by a Button's transition, multiplied with `color` when drawn (not saved).
    Color tint{1, 1, 1, 1};

    /// Submits the element's triangles for `layout` to the interface pass.
    virtual void Draw(const UiLayout& layout, int canvasOrder, std::optional<Rect> clip) const = 0;
    /// The colour drawn: color times tint.
    Color DrawColor() const { return color * tint; }
};

}  // namespace engine
