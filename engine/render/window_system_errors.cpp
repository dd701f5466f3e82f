#include "engine/render/window_system_errors.h"

#include <atomic>

#ifdef BRAMBLE_X11
#include <X11/Xlib.h>
#endif

namespace engine {
namespace {

// What the handler saw; it runs inside an X call and may do no more than note it.
std::atomic<int> errorCode{0};

#ifdef BRAMBLE_X11
std::atomic<int> majorRequest{0};
std::atomic<int> minorRequest{0};

int NoteXError(Display*, XErrorEvent* e) {
    int none = 0;
    if (errorCode.compare_exchange_strong(none, e->error_code)) {
        majorRequest = e->request_code;
        minorRequest = e->minor_code;
    }
    return 0;  // carry on: the frame loop ends the run
}

std::string ErrorName(int code) {
    switch (code) {
        case BadWindow:
            return "BadWindow";
        case BadDrawable:
            return "BadDrawable";
        case BadMatch:
            return "BadMatch";
        case BadAlloc:
            return "BadAlloc";
        default:
            return "X error " + std::to_string(code);
    }
}
#endif

}  // namespace

void WatchWindowSystemErrors() {
#ifdef BRAMBLE_X11
    // SDL's own handler hands on to Xlib's, which ends the process; ours replaces both.
    XSetErrorHandler(NoteXError);
#endif
}

std::string TakeWindowSystemError() {
    const int code = errorCode.exchange(0);
    if (code == 0) return {};
#ifdef BRAMBLE_X11
    return ErrorName(code) + " (request " + std::to_string(majorRequest.load()) + "." +
           std::to_string(minorRequest.load()) + ")";
#else
    return "error " + std::to_string(code);
#endif
}

}  // namespace engine
