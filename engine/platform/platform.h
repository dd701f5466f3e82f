#pragma once

#include <functional>

// What the desktop and the browser build do differently, in one place. The browser runs the game
// on the page's main thread: the page calls each frame (the game may not block it), and there is
// no worker thread.

namespace engine::platform {

#ifdef __EMSCRIPTEN__
/// True in the browser build.
inline constexpr bool kBrowser = true;
#else
/// True in the browser build.
inline constexpr bool kBrowser = false;
#endif

/// True where work can run on a worker thread beside the frame loop.
inline constexpr bool kWorkerThreads = !kBrowser;

/// True where the host calls each frame at the display's rate, so the game must not pace (or
/// block) the frame loop itself.
inline constexpr bool kHostPacesFrames = kBrowser;

/// Runs the frame loop: calls `frame` once per frame until it returns false, then `finish`.
/// On the desktop this blocks until the loop ends; in the browser it hands `frame` to the page
/// and returns at once (`finish` runs when the last frame has run).
void RunFrameLoop(std::function<bool()> frame, std::function<void()> finish);

}  // namespace engine::platform
