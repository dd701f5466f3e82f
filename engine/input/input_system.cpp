/*
 * Turns SDL events and injected events into the input state of one frame. Both kinds go through
 * Apply, which updates keys, buttons and touches, so scripted input behaves like real input.
 * BeginFrame clears last frame's one-frame flags, then drains SDL's events, then the injected
 * queue. Mouse, first finger and jump keys are merged into button 0 by SetPrimary, which has to
 * run after a change to any of the three.
 */
#include "engine/input/input_system.h"

#include <SDL.h>

#include <algorithm>
#include <map>

#include "engine/input/key_map.h"
#include "engine/render/screen.h"

namespace engine {

namespace {
// The newest system; each one remembers its predecessor in previous_, so systems destroyed newest
// first restore the one before.
InputSystem* gCurrent = nullptr;
}  // namespace

// What must be remembered between SDL events: the opened controllers, keyed by instance id and
// closed when their entry goes, and the numbers given to fingers.
struct InputSystem::Pads {
    struct Closer {
        void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
    };
    std::map<SDL_JoystickID, std::unique_ptr<SDL_GameController, Closer>> open;
    // SDL's finger ids are large numbers; the game sees small ones, reused once lifted.
    std::map<SDL_FingerID, int> fingers;
    // True only if SDL's subsystems were started here, so the destructor does not quit what it
    // never began.
    bool started = false;

    // Gives a new finger the lowest number not in use: with 0 and 1 down, lifting 0 makes the next
    // finger 0 again. Returns -1 for an unknown finger when `create` is false.
    int FingerNumber(SDL_FingerID f, bool create) {
        if (auto it = fingers.find(f); it != fingers.end()) return it->second;
        if (!create) return -1;
        int n = 0;
        for (bool taken = true; taken; ++n) {
            taken = false;
            for (auto& [k, v] : fingers) taken = taken || v == n;
            if (!taken) break;
        }
        fingers[f] = n;
        return n;
    }
};

InputSystem::InputSystem(bool headless) : headless_(headless), pads_(std::make_unique<Pads>()) {
    if (!headless_) pads_->started = SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) == 0;
    previous_ = gCurrent;
    gCurrent = this;
}

InputSystem::~InputSystem() {
    // Controllers have to be closed while the SDL subsystem that owns them is still running.
    pads_->open.clear();
    if (pads_->started) SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    if (gCurrent == this) gCurrent = previous_;
}

InputSystem* InputSystem::Current() {
    return gCurrent;
}

// Injecting only queues; nothing changes until BeginFrame drains the queue. The fourth field holds
// a button here, a finger number for touches and a 0 or 1 flag for focus and background.
void InputSystem::InjectPointerDown(float x, float y, int button) {
    queue_.push_back({Kind::PointerDown, x, y, button});
}
void InputSystem::InjectPointerUp(float x, float y, int button) {
    queue_.push_back({Kind::PointerUp, x, y, button});
}
void InputSystem::InjectPointerMove(float x, float y) {
    queue_.push_back({Kind::PointerMove, x, y});
}
void InputSystem::InjectKeyDown(KeyCode key) {
    queue_.push_back({Kind::KeyDown, 0, 0, 0, key});
}
void InputSystem::InjectKeyUp(KeyCode key) {
    queue_.push_back({Kind::KeyUp, 0, 0, 0, key});
}
void InputSystem::InjectFingerDown(int id, float x, float y) {
    queue_.push_back({Kind::FingerDown, x, y, id});
}
void InputSystem::InjectFingerMove(int id, float x, float y) {
    queue_.push_back({Kind::FingerMove, x, y, id});
}
void InputSystem::InjectFingerUp(int id, float x, float y) {
    queue_.push_back({Kind::FingerUp, x, y, id});
}
void InputSystem::InjectQuit() {
    queue_.push_back({Kind::Quit});
}
void InputSystem::InjectFocus(bool hasFocus) {
    queue_.push_back({Kind::Focus, 0, 0, hasFocus ? 1 : 0});
}
void InputSystem::InjectBackground(bool inBackground) {
    queue_.push_back({Kind::Background, 0, 0, inBackground ? 1 : 0});
}

void InputSystem::BeginFrame() {
    StartFrame();
    if (!headless_) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleSdlEvent(e);
    }
    while (!queue_.empty()) {
        // Copied and popped before it is applied, so an event injected by a callback meanwhile
        // joins the back of the queue and is still handled this frame.
        Injected ev = queue_.front();
        queue_.pop_front();
        Apply(ev);
    }
}

// Resets only what lasts one frame; held keys, held buttons and the pointer position carry over. A
// touch that ended was visible for its frame and is dropped here.
void InputSystem::StartFrame() {
    State& s = state_;
    s.mouseDown.fill(false);
    s.mouseRawDown = s.mouseRawUp = false;
    s.mouseUp.fill(false);
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
}

void InputSystem::Apply(const Injected& ev) {
    State& s = state_;
    // The listener hears of an event before the state changes, and even if the event turns out to
    // have no effect.
    if (onApplied) onApplied({ev.kind, ev.x, ev.y, ev.id, ev.key, ev.id != 0});
    switch (ev.kind) {
        case Kind::PointerDown:
        case Kind::PointerUp: {
            bool down = ev.kind == Kind::PointerDown;
            // While a primary finger is down it owns the pointer position, so mouse events may
            // still press buttons but not move the pointer.
            if (s.primaryFinger < 0) s.mouse = {ev.x, ev.y};
            if (ev.id == 0) {
                // The raw flags follow the pointer button alone, apart from fingers and jump keys,
                // which also feed button 0.
                if (down && !s.mouseRaw) s.mouseRawDown = true;
                if (!down && s.mouseRaw) s.mouseRawUp = true;
                s.mouseRaw = down;
                SetPrimary();
            } else if (ev.id > 0 && ev.id < 3) {
                auto b = static_cast<size_t>(ev.id);
                if (down && !s.mouseHeld[b]) s.mouseDown[b] = true;
                if (!down && s.mouseHeld[b]) s.mouseUp[b] = true;
                s.mouseHeld[b] = down;
            }
            break;
        }
        case Kind::PointerMove:
            if (s.primaryFinger < 0) s.mouse = {ev.x, ev.y};
            break;
        case Kind::KeyDown:
            Key(ev.key, true);
            break;
        case Kind::KeyUp:
            Key(ev.key, false);
            break;
        case Kind::FingerDown:
            Finger(ev.id, {ev.x, ev.y}, 0);
            break;
        case Kind::FingerMove:
            Finger(ev.id, {ev.x, ev.y}, 1);
            break;
        case Kind::FingerUp:
            Finger(ev.id, {ev.x, ev.y}, 2);
            break;
        case Kind::Quit:
            s.quit = true;
            break;
        case Kind::Focus:
            // Input is released before the engine is told, so focus handlers already see nothing
            // held.
            if (ev.id == 0) ReleaseAll();
            if (Engine::Exists()) Engine::Get().SendApplicationFocus(ev.id != 0);
            break;
        case Kind::Background:
            if (Engine::Exists()) Engine::Get().SendApplicationPause(ev.id != 0);
            break;
    }
}

// Button 0 is held while at least one source holds it. Pressing the mouse while Space is down
// gives no second down, and the up comes only when the last source lets go. A press and release
// within one frame set both mouseDown and mouseUp, so a quick tap is not lost.
void InputSystem::SetPrimary() {
    State& s = state_;
    bool held = s.mouseRaw || s.primaryFinger >= 0 || s.jumpKeysHeld > 0;
    if (held && !s.mouseHeld[0]) s.mouseDown[0] = true;
    if (!held && s.mouseHeld[0]) s.mouseUp[0] = true;
    s.mouseHeld[0] = held;
}

void InputSystem::Key(KeyCode key, bool down) {
    auto i = static_cast<size_t>(key);
    // Rejects None and out-of-range values before they index the key arrays.
    if (key == KeyCode::None || i >= static_cast<size_t>(KeyCode::Count)) return;
    State& s = state_;
    if (down == s.keyHeld[i]) return;  // repeats, or a release of a key never pressed
    s.keyHeld[i] = down;
    (down ? s.keyDown : s.keyUp)[i] = true;
    if (IsJumpKey(key)) {
        // A count rather than a flag: with Space and Up arrow both held it is 2, and releasing one
        // leaves button 0 held. The check for repeats above keeps it balanced.
        s.jumpKeysHeld += down ? 1 : -1;
        SetPrimary();
    }
}

// `what` is 0 for down, 1 for move and 2 for up; a larger value cancels the touch.
void InputSystem::Finger(int id, Vec2 pos, int what) {
    State& s = state_;
    // Finished touches stay listed until the next frame but are skipped here, so a number that
    // lifts and lands again in one frame starts a new touch.
    auto it = std::find_if(s.touches.begin(), s.touches.end(), [id](const Touch& t) {
        return t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    });
    if (what == 0) {
        if (it != s.touches.end()) return;  // already down
        bool anyDown = std::any_of(s.touches.begin(), s.touches.end(), [](const Touch& t) {
            return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        });
        if (!s.multiTouch && anyDown) return;  // only the first finger counts
        // Removes a finished touch with the same number, so that each finger number is listed
        // once.
        std::erase_if(s.touches, [id](const Touch& t) { return t.fingerId == id; });
        s.touches.push_back({id, pos, {}, TouchPhase::Began});
        if (s.primaryFinger < 0) {
            s.primaryFinger = id;
            s.mouse = pos;
            SetPrimary();
        }
        return;
    }
    if (it == s.touches.end()) return;  // a finger we never saw go down (or ignored)
    // Adds up over the frame: moves from 10 to 14 and then to 20 leave a delta of 10. It has to be
    // computed before the position is overwritten.
    it->deltaPosition += pos - it->position;
    it->position = pos;
    if (what == 1) {
        // Began outlasts a move in the same frame, so the game does not miss the start of the
        // touch.
        if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
    } else {
        it->phase = what == 2 ? TouchPhase::Ended : TouchPhase::Canceled;
    }
    if (id == s.primaryFinger) {
        s.mouse = pos;
        if (what >= 2) {
            // Another finger still down is not promoted; the next one to land becomes primary.
            s.primaryFinger = -1;
            SetPrimary();
        }
    }
}

void InputSystem::HandleSdlEvent(const SDL_Event& e) {
    auto screen = [](float nx, float ny) {
        // SDL reports finger positions as fractions of the window, so 0.5 on a width of 800
        // becomes pixel 400.
        return Vec2{nx * static_cast<float>(Screen::width()), ny * static_cast<float>(Screen::height())};
    };
    switch (e.type) {
        case SDL_QUIT:
            Apply({Kind::Quit});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // made from a touch: the finger stream has it
            Apply({Kind::PointerMove, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                    : e.button.button == SDL_BUTTON_RIGHT  ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                           : -1;
            if (b < 0) break;
            Apply({e.type == SDL_MOUSEBUTTONDOWN ? Kind::PointerDown : Kind::PointerUp,
                   static_cast<float>(e.button.x), static_cast<float>(e.button.y), b});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID)
                break;  // made from the mouse: the mouse stream has it
            // Only a down event may create a number. A motion or up for a finger that was
            // forgotten, as after ReleaseAll, gives -1 and is dropped.
            int n = pads_->FingerNumber(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (n < 0) break;
            Vec2 at = screen(e.tfinger.x, e.tfinger.y);
            Apply({e.type == SDL_FINGERDOWN     ? Kind::FingerDown
                   : e.type == SDL_FINGERMOTION ? Kind::FingerMove
                                                : Kind::FingerUp,
                   at.x, at.y, n});
            // Freed only after Apply has used the number; from here the next finger may take it.
            if (e.type == SDL_FINGERUP) pads_->fingers.erase(e.tfinger.fingerId);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) break;
            Apply({e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp, 0, 0, 0, KeyFromSdl(e.key.keysym.sym)});
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            Apply({e.type == SDL_CONTROLLERBUTTONDOWN ? Kind::KeyDown : Kind::KeyUp, 0, 0, 0,
                   KeyFromPadButton(e.cbutton.button)});
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device SDL passes a device index, but for a removed one an instance id.
            // The map is therefore keyed by the instance id, read from the opened controller.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                pads_->open[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))].reset(c);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            pads_->open.erase(e.cdevice.which);
            break;
        case SDL_WINDOWEVENT:
            // Losing the focus lets go of everything held; a minimised window is an app in the
            // background, as a phone's home button makes it.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Apply({Kind::Focus, 0, 0, 0});
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Apply({Kind::Focus, 0, 0, 1});
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) Apply({Kind::Background, 0, 0, 1});
            if (e.window.event == SDL_WINDOWEVENT_RESTORED) Apply({Kind::Background, 0, 0, 0});
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            Apply({Kind::Background, 0, 0, 1});
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            Apply({Kind::Background, 0, 0, 0});
            break;
        default:
            break;
    }
}

// Lets go of everything as if released, so the up flags are raised for the game and nothing stays
// stuck when the real releases go to another window.
void InputSystem::ReleaseAll() {
    State& s = state_;
    for (Touch& t : s.touches)
        if (t.phase != TouchPhase::Ended) t.phase = TouchPhase::Canceled;
    pads_->fingers.clear();
    s.primaryFinger = -1;
    if (s.mouseRaw) s.mouseRawUp = true;
    s.mouseRaw = false;
    // Going through Key keeps jumpKeysHeld in step with the held keys, so it is back to 0 after
    // the loop.
    for (size_t k = 0; k < s.keyHeld.size(); ++k)
        if (s.keyHeld[k]) Key(static_cast<KeyCode>(k), false);
    // Starts at 1 because button 0 is derived from its sources; the SetPrimary below releases it
    // once all of them are cleared.
    for (size_t b = 1; b < 3; ++b) {
        if (s.mouseHeld[b]) s.mouseUp[b] = true;
        s.mouseHeld[b] = false;
    }
    SetPrimary();
}

InputSystem& AddInputSystem(Engine& engine, bool headless) {
    return engine.AddSystem(std::make_unique<InputSystem>(headless));
}

}  // namespace engine
