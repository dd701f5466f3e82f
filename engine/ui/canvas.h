#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"

namespace engine {

/// The root of an interface: its children are laid out on a 1700 x 960 reference canvas that is
/// scaled and letterboxed to the window the same way as the camera's view. Several canvases may
/// exist; higher sortingOrder draws later (on top) and is hit first. Within a canvas, later
/// siblings draw on top of earlier ones. A canvas under another canvas is part of that one.
class Canvas : public Component {
  public:
    /// Drawing order among canvases: higher is drawn later, on top.
    int sortingOrder = 0;

    /// The canvas's own layout: the whole reference canvas.
    static UiLayout RootLayout();
    /// Every enabled canvas of an active object that is not under another canvas, in drawing
    /// order (sortingOrder, then the order they were enabled).
    static std::vector<Canvas*> Roots();
    /// The same into `out` (emptied first): no allocation once `out` has room.
    static void CollectRoots(std::vector<Canvas*>& out);

    /// Enabled canvases are listed for drawing and hit tests.
    void OnEnable() override;
    void OnDisable() override;
    ~Canvas() override;

  private:
    bool listed_ = false;
};

}  // namespace engine
