#pragma once

namespace engine {

/// The kinds of input event the engine replays: from a script, a test or the window.
enum class InputEventKind {
    PointerDown,
    PointerUp,
    PointerMove,
    KeyDown,
    KeyUp,
    FingerDown,
    FingerMove,
    FingerUp,
    Quit,       // the window is closed
    Focus,      // the window gains or loses the focus
    Background  // the app goes to the background or comes back
};

}  // namespace engine
