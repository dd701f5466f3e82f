/*
 * Answers the game's input queries from the State of the current InputSystem. They read it through
 * S(), which hands out a default State when there is no system, so callers need no check of their
 * own. Button and key numbers are checked before they index an array. SetMultiTouchEnabled is the
 * one call that writes, and it does nothing without a system.
 */
#include "engine/input/input.h"

#include "engine/input/input_system.h"
#include "engine/input/key_map.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"

namespace engine {

namespace {

const InputSystem::State& S() {
    static const InputSystem::State empty{};
    InputSystem* sys = InputSystem::Current();
    return sys ? sys->state() : empty;
}

// A value outside the enum maps to index 0, the slot of KeyCode::None, which InputSystem::Key
// refuses to set.
size_t KeyIndex(KeyCode k) {
    auto i = static_cast<size_t>(k);
    return i < static_cast<size_t>(KeyCode::Count) ? i : 0;
}

bool ButtonOk(int b) {
    return b >= 0 && b < 3;
}

}  // namespace

bool Input::GetMouseButtonDown(int button) {
    return ButtonOk(button) && S().mouseDown[static_cast<size_t>(button)];
}
bool Input::GetMouseButton(int button) {
    return ButtonOk(button) && S().mouseHeld[static_cast<size_t>(button)];
}
bool Input::GetMouseButtonUp(int button) {
    return ButtonOk(button) && S().mouseUp[static_cast<size_t>(button)];
}
Vec2 Input::mousePosition() {
    return S().mouse;
}

Vec3 Input::MouseWorldPosition() {
    Vec2 m = mousePosition();
    Camera* cam = Camera::main();
    if (!cam) return {m.x, m.y, 0};
    Vec3 w = cam->ScreenToWorldPoint({m.x, m.y, 0});
    return {w.x, w.y, 0};
}

Vec2 Input::MouseCanvasPosition() {
    return ScreenToCanvas(mousePosition());
}

int Input::touchCount() {
    return static_cast<int>(S().touches.size());
}

Touch Input::GetTouch(int index) {
    const auto& t = S().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    return t[static_cast<size_t>(index)];
}

// The result points into the system's own touch list, so use it within the frame and do not keep
// it: the next StartFrame may erase or shift entries.
const Touch* Input::FindTouch(int fingerId) {
    for (const Touch& t : S().touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

const std::vector<Touch>& Input::touches() {
    return S().touches;
}

bool Input::multiTouchEnabled() {
    return S().multiTouch;
}
void Input::SetMultiTouchEnabled(bool on) {
    if (InputSystem* sys = InputSystem::Current()) sys->mutableState().multiTouch = on;
}

bool Input::GetKeyDown(KeyCode key) {
    return key != KeyCode::None && S().keyDown[KeyIndex(key)];
}
bool Input::GetKey(KeyCode key) {
    return key != KeyCode::None && S().keyHeld[KeyIndex(key)];
}
bool Input::GetKeyUp(KeyCode key) {
    return key != KeyCode::None && S().keyUp[KeyIndex(key)];
}

bool Input::anyKeyDown() {
    const auto& s = S();
    for (bool b : s.keyDown)
        if (b) return true;
    for (bool b : s.mouseDown)
        if (b) return true;
    return false;
}

// Asks IsJumpKey about each pressed key, the same test InputSystem::Key uses to press button 0, so
// the two agree on what a jump key is.
bool Input::GetJumpKeyDown() {
    const auto& s = S();
    for (size_t k = 0; k < s.keyDown.size(); ++k)
        if (s.keyDown[k] && IsJumpKey(static_cast<KeyCode>(k))) return true;
    return false;
}

bool Input::quitRequested() {
    return S().quit;
}

}  // namespace engine
