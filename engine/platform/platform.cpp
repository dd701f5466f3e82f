#include "engine/platform/platform.h"

#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine::platform {

#ifdef __EMSCRIPTEN__

namespace {

struct Loop {
    std::function<bool()> frame;
    std::function<void()> finish;
};

void OneFrame(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    if (loop->frame()) return;
    emscripten_cancel_main_loop();
    loop->finish();
    delete loop;
}

}  // namespace

void RunFrameLoop(std::function<bool()> frame, std::function<void()> finish) {
    // The page's animation frames drive the loop (fps 0); main returns and the runtime stays.
    auto* loop = new Loop{std::move(frame), std::move(finish)};
    emscripten_set_main_loop_arg(OneFrame, loop, 0, false);
}

#else

void RunFrameLoop(std::function<bool()> frame, std::function<void()> finish) {
    while (frame()) {
    }
    finish();
}

#endif

}  // namespace engine::platform
