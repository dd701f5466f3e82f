#pragma once

#include <SDL.h>

#include "engine/input/input.h"

namespace engine {

/// The game's key for an SDL key code (the phone's back key is Escape); None when unmapped.
KeyCode KeyFromSdl(SDL_Keycode key);
/// The game's key for a gamepad button; None when unmapped.
KeyCode KeyFromPadButton(int button);
/// The keys that press the primary pointer: Space, the Up arrow, a gamepad's south button.
bool IsJumpKey(KeyCode key);

}  // namespace engine
