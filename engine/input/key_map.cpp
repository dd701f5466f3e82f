/*
 * Translates SDL keyboard and gamepad codes into the engine's KeyCode values and picks out the
 * keys that double as the primary pointer. The functions keep no state, and a code without a
 * mapping comes back as KeyCode::None.
 */
#include "engine/input/key_map.h"

namespace engine {

KeyCode KeyFromSdl(SDL_Keycode key) {
    // The offset arithmetic needs KeyCode's letters to be declared consecutively from A, as SDL's
    // are: SDLK_c is SDLK_a + 2, so it yields A + 2. Digits and function keys below depend on the
    // same ordering.
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        default:
            return KeyCode::None;
    }
}

bool IsJumpKey(KeyCode k) {
    return k == KeyCode::Space || k == KeyCode::UpArrow || k == KeyCode::JoystickButton0;
}

KeyCode KeyFromPadButton(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return KeyCode::JoystickButton0;
        case SDL_CONTROLLER_BUTTON_B:
            return KeyCode::JoystickButton1;
        case SDL_CONTROLLER_BUTTON_X:
            return KeyCode::JoystickButton2;
        case SDL_CONTROLLER_BUTTON_Y:
            return KeyCode::JoystickButton3;
        case SDL_CONTROLLER_BUTTON_START:
            return KeyCode::JoystickStart;
        // Shares Escape with the keyboard key and SDLK_AC_BACK, so code reading the KeyCode cannot
        // tell which device sent it.
        case SDL_CONTROLLER_BUTTON_BACK:
            return KeyCode::Escape;
        default:
            return KeyCode::None;
    }
}

}  // namespace engine
