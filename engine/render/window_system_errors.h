#pragma once

#include <string>

namespace engine {

/// Errors the window system reports about the game's window (on X11: the window destroyed by
/// another program, so drawing into it fails). Left alone, X11 ends the process from inside a
/// drawing call; watched, the error is kept and the frame loop ends the run in order.
///
/// Call WatchWindowSystemErrors once the window exists; TakeWindowSystemError once a frame.
void WatchWindowSystemErrors();
/// The first error reported since the last call ("BadDrawable (request 130.3)"), or "" when none.
std::string TakeWindowSystemError();

}  // namespace engine
