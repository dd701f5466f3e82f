#pragma once

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine {

class Graphic;
class GameObject;

/// The pointer's view of the interface.
class UI {
  public:
    /// True if the pointer (the mouse, or the first touch) is over an interface element that
    /// catches the pointer (an active, enabled Graphic with raycastTarget, inside its masks).
    static bool IsPointerOverGameObject();
    /// The same for the touch of finger `fingerId`; false when that finger is not down.
    static bool IsPointerOverGameObject(int fingerId);
    /// The top-most element catching the pointer at screen point `screen` (window pixels),
    /// or nullptr.
    static Graphic* Raycast(Vec2 screen);
    /// Every element catching the pointer at `screen`, top-most first.
    static std::vector<Graphic*> RaycastAll(Vec2 screen);
};

/// Runs the interface: at the start of each frame it turns the pointers' presses, moves and
/// releases into button clicks and scroll-view drags (after the input system has read input),
/// and in the interface pass it submits every canvas's elements for drawing.
class UiSystem : public System {
  public:
    UiSystem();
    ~UiSystem() override;
    /// Screen pixels a pointer must move before a press becomes a drag of a scroll view.
    float dragThreshold = 10;

    /// Turns this frame's presses, moves and releases into clicks and drags.
    void BeginFrame() override;
    /// Submits every canvas's elements (drawn frames only).
    void Interface() override;

  private:
    struct Pointers;
    std::unique_ptr<Pointers> pointers_;
};

/// Makes the interface system and adds it to `engine`, after the input system.
UiSystem& AddUiSystem(Engine& engine);

}  // namespace engine
