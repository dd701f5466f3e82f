// The game's window destroyed by another program while the game draws into it (an X11 client
// calling XDestroyWindow): the run ends with one line and exit code 1, never a crash. Needs Xvfb;
// skipped where there is none.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/temp_folder.h"

// Last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

pid_t Spawn(const std::string& command) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

/// The top-level window named `name` on `display`, or 0.
Window FindWindow(Display* display, const char* name) {
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title) {
            if (std::string(title).find(name) != std::string::npos) found = children[i];
            XFree(title);
        }
    }
    if (children) XFree(children);
    return found;
}

/// Waits up to `limit` for `child` to end; its status, or -1 (then it is killed).
int WaitFor(pid_t child, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (::waitpid(child, &status, WNOHANG) == child) return status;
        std::this_thread::sleep_for(20ms);
    }
    ::kill(-child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
}

TEST(WindowDestroyed, TheRunEndsWithOneLineAndExitCodeOne) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb here";
    TempFolder temp{"bramble-window"};
    const std::string display = ":" + std::to_string(200 + ::getpid() % 500);
    const pid_t server =
        Spawn("exec Xvfb " + display + " -screen 0 1800x1000x24 -nolisten tcp >/dev/null 2>&1");
    struct ServerStop {
        pid_t pid;
        ~ServerStop() {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    } stop{server};
    // The windows looked at may go between two requests (SDL makes and drops some at start): the
    // errors that brings are no concern of this test's own connection.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // The server is up once a client can connect (waited for, up to 20 s).
    Display* x = nullptr;
    for (int i = 0; i < 1000 && !x; ++i) {
        x = XOpenDisplay(display.c_str());
        if (!x) std::this_thread::sleep_for(20ms);
    }
    ASSERT_NE(x, nullptr) << "Xvfb did not start";

    const fs::path errors = temp / "errors.txt";
    // Under the sanitizers, leaks are not looked for: the drivers of a real window keep some to the
    // end, and so does the game of a window it must no longer touch.
    const pid_t game = Spawn(
        "DISPLAY=" + display +
        " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" exec '" +
        std::string(BRAMBLE_EXE) + "' --data-dir '" + (temp / "D").string() + "' --frames 1000000 2>'" +
        errors.string() + "' >/dev/null");
    // The window the game draws into: SDL may make the window anew for its renderer, so the one
    // taken is the one still there a moment after it was first seen (waited for, up to 30 s).
    Window window = 0;
    for (int i = 0; i < 100; ++i) {
        const Window seen = FindWindow(x, "Bramble");
        std::this_thread::sleep_for(300ms);
        if (seen && FindWindow(x, "Bramble") == seen) {
            window = seen;
            break;
        }
    }
    ASSERT_NE(window, 0u) << "the game's window did not open";
    XDestroyWindow(x, window);
    XSync(x, False);
    XCloseDisplay(x);

    const int status = WaitFor(game, std::chrono::seconds(60));
    std::ifstream in(errors);
    const std::string said((std::istreambuf_iterator<char>(in)), {});
    ASSERT_NE(status, -1) << "the game did not end\n" << said;
    ASSERT_TRUE(WIFEXITED(status)) << "the game crashed (signal " << WTERMSIG(status) << ")\n" << said;
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    EXPECT_NE(said.find("[error] the window system refused the game's window ("), std::string::npos) << said;
    EXPECT_EQ(said.find("X Error of failed request"), std::string::npos) << said;
}

}  // namespace
