#pragma once

#include <vector>

#include "engine/core/math.h"

namespace engine {

/// Keys the game reads. Escape is also raised by a phone's back key.
enum class KeyCode {
    None,
    Escape,
    Space,
    Return,
    Backspace,
    Tab,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    JoystickButton0,  ///< a gamepad's south button (A on most pads)
    JoystickButton1,  ///< east
    JoystickButton2,  ///< west
    JoystickButton3,  ///< north
    JoystickStart,
    Count
};

/// Where a touch is in its life, as seen in one frame.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen.
struct Touch {
    /// Stable number of the finger for as long as it touches.
    int fingerId = 0;
    /// Window pixels, top-left origin, y down.
    Vec2 position;
    /// Movement since the last frame, in window pixels.
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

/// The input the game reads, as it stood at the start of the frame (the input system updates it
/// before any component runs). Positions are window pixels with the origin at the top-left.
///
/// Mouse button 0 is the primary pointer: the left mouse button, the first touch, and the jump
/// keys (Space, Up arrow, a gamepad's south button). A jump key presses button 0 without moving
/// the pointer; GetJumpKeyDown tells such a press from a pointer's.
class Input {
  public:
    /// The button went down this frame (0 = primary pointer, 1 = right, 2 = middle).
    static bool GetMouseButtonDown(int button);
    /// The button is held.
    static bool GetMouseButton(int button);
    /// The button went up this frame.
    static bool GetMouseButtonUp(int button);
    /// The pointer: the mouse, or the first touch while one is down.
    static Vec2 mousePosition();
    /// The pointer in the world, through Camera::main() (z = 0 plane); the pointer itself when
    /// there is no camera.
    static Vec3 MouseWorldPosition();
    /// The pointer in canvas reference pixels (1700 x 960, origin bottom-left, y up).
    static Vec2 MouseCanvasPosition();

    /// Fingers on the screen this frame (a finger that ended is listed once, as Ended).
    static int touchCount();
    /// Touch `index` (0 .. touchCount() - 1); a default touch when out of range.
    static Touch GetTouch(int index);
    /// The touch of finger `fingerId`, or nullptr.
    static const Touch* FindTouch(int fingerId);
    /// All touches of this frame.
    static const std::vector<Touch>& touches();
    /// With multi-touch off only the first finger down is seen until it lifts.
    static bool multiTouchEnabled();
    /// Switches multi-touch (the consent screen turns it off).
    static void SetMultiTouchEnabled(bool on);

    /// The key went down this frame (key repeats are ignored).
    static bool GetKeyDown(KeyCode key);
    /// The key is held.
    static bool GetKey(KeyCode key);
    /// The key went up this frame.
    static bool GetKeyUp(KeyCode key);
    /// Any key or button went down this frame.
    static bool anyKeyDown();
    /// A jump key (Space, Up arrow, a gamepad's south button) went down this frame. Such a press
    /// of button 0 comes from no pointer, so it has no place on the screen.
    static bool GetJumpKeyDown();

    /// The window was closed (or the system asked the app to quit).
    static bool quitRequested();
};

}  // namespace engine
