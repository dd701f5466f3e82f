#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/input_event_kind.h"

union SDL_Event;

namespace engine {

/// Collects input at the start of every frame into the state Input reads. With a window it
/// pumps SDL's events; headless it needs no video subsystem and only replays injected events.
/// Injected events (scripted runs, tests) are replayed in both modes, in the order given, at the
/// start of the next frame.
///
/// The mouse and touch streams are kept apart: mouse events that SDL makes from touches and
/// touch events it makes from the mouse are dropped, so one press is never seen twice.
class InputSystem : public System {
  public:
    /// Headless: no SDL events are pumped, only injected ones replayed.
    explicit InputSystem(bool headless);
    ~InputSystem() override;

    /// The system that feeds Input (the last one made that is alive), or nullptr.
    static InputSystem* Current();

    // Injection: each call queues one event for the next frame.
    /// Primary pointer (mouse button 0) down at window pixel (x, y).
    void InjectPointerDown(float x, float y, int button = 0);
    /// Primary pointer up at (x, y).
    void InjectPointerUp(float x, float y, int button = 0);
    /// Pointer moves to (x, y).
    void InjectPointerMove(float x, float y);
    /// A key goes down / up.
    void InjectKeyDown(KeyCode key);
    void InjectKeyUp(KeyCode key);
    /// A finger touches / moves / lifts at window pixel (x, y).
    void InjectFingerDown(int fingerId, float x, float y);
    void InjectFingerMove(int fingerId, float x, float y);
    void InjectFingerUp(int fingerId, float x, float y);
    /// The window is closed.
    void InjectQuit();
    /// The window gains (true) or loses (false) the focus.
    void InjectFocus(bool hasFocus);
    /// The app goes to the background (true: minimised) or comes back (false).
    void InjectBackground(bool inBackground);

    /// One event as it reaches the input state, from the window or injected: its kind, window
    /// position (pointer and finger events), the pointer button or finger number, the key, and
    /// for focus and background events whether it was gained / entered (`on`).
    struct Applied {
        InputEventKind kind;
        float x = 0, y = 0;
        int id = 0;
        KeyCode key = KeyCode::None;
        bool on = false;
    };
    /// Called with every event as it is applied, in order (a run's recording); empty: none.
    std::function<void(const Applied&)> onApplied;

    /// Feeds one SDL event (the window pump calls it; tests may push real SDL events).
    void HandleSdlEvent(const SDL_Event& e);

    /// Clears last frame's presses, pumps SDL events (window), replays injected ones.
    void BeginFrame() override;

    /// The state Input reads (public for the Input facade).
    struct State {
        std::array<bool, 3> mouseHeld{}, mouseDown{}, mouseUp{};
        bool mouseRaw = false;                          // the real left button
        bool mouseRawDown = false, mouseRawUp = false;  // the real left button went down / up this frame
        bool touchPrimary = false;                      // the first touch holds button 0
        int jumpKeysHeld = 0;                           // jump keys holding button 0
        Vec2 mouse{};
        std::array<bool, static_cast<size_t>(KeyCode::Count)> keyHeld{}, keyDown{}, keyUp{};
        std::vector<Touch> touches;
        int primaryFinger = -1;
        bool multiTouch = true;
        bool quit = false;
    };
    const State& state() const { return state_; }
    State& mutableState() { return state_; }

  private:
    using Kind = InputEventKind;
    struct Injected {
        Kind kind;
        float x = 0, y = 0;
        int id = 0;
        KeyCode key = KeyCode::None;
    };
    void Apply(const Injected& ev);
    void StartFrame();
    void SetPrimary();
    void ReleaseAll();
    void Key(KeyCode key, bool down);
    void Finger(int id, Vec2 pos, int what);  // 0 down, 1 move, 2 up, 3 cancel

    bool headless_;
    State state_;
    std::deque<Injected> queue_;
    struct Pads;
    std::unique_ptr<Pads> pads_;
    InputSystem* previous_ = nullptr;
};

/// Makes the input system and adds it to `engine`: add it before every other system, so each
/// frame reads input first. Headless runs pump no SDL events.
InputSystem& AddInputSystem(Engine& engine, bool headless);

}  // namespace engine
