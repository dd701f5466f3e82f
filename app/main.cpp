// bramble-dash: the game's executable. Reads the command line, sets up the data folder, the
// log, the preference store and the engine's services, opens the first scene and runs the
// frame loop in a window or headless.
#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <chrono>
#include <filesystem>
#include <iostream>

#include "app/bench.h"
#include "app/level_check.h"
#include "app/options.h"
#include "app/run.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/platform/platform.h"

namespace {

namespace fs = std::filesystem;

fs::path DefaultContentDir(const char* argv0) {
    // Installed next to the executable, or the source tree's content folder for a build.
    std::error_code ec;
    fs::path exe = fs::weakly_canonical(fs::path(argv0), ec);
    for (fs::path p : {exe.parent_path() / "content", exe.parent_path().parent_path() / "content"})
        if (fs::exists(p / "scenes.json")) return p;
    return fs::path(BRAMBLE_CONTENT_DIR);
}

#ifdef __EMSCRIPTEN__
// The run the page asks about: it lives as long as the page.
std::shared_ptr<app::Run> pageRun;
// The back key went down for the page's back button: it goes up after the next frame.
bool backKeyHeld = false;

// Whether the page has the files of scene `scene` yet (app/web/content.js downloads the levels'
// content in the background).
engine::Assets::Arrival PageArrival(const std::string& scene) {
    // clang-format off
    double fraction = EM_ASM_DOUBLE({
        var a = Module.sceneArrival ? Module.sceneArrival(UTF8ToString($0)) : null;
        return !a || a.ready ? -1 : a.fraction;
    }, scene.c_str());
    // clang-format on
    if (fraction < 0) return {};
    return {false, static_cast<float>(fraction)};
}
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// The run report so far as JSON text, for the page (valid until the next call).
extern "C" EMSCRIPTEN_KEEPALIVE const char* bramble_report() {
    static std::string text;
    text = pageRun ? pageRun->ReportSoFar().dump() : std::string("{}");
    return text.c_str();
}

// The phone's back button (the page's history): the device's back key, held for one frame.
extern "C" EMSCRIPTEN_KEEPALIVE void bramble_back_key() {
    auto* input = engine::InputSystem::Current();
    if (!input || backKeyHeld) return;
    input->InjectKeyDown(engine::KeyCode::Escape);
    backKeyHeld = true;
}

// The page was hidden (1) or shown again (0): the app goes to the background or comes back, as a
// phone's home button makes it. (A hidden page gets no frames: both reach the game in the first
// frame after it is shown, which opens the level's settings pause as on the desktop.)
extern "C" EMSCRIPTEN_KEEPALIVE void bramble_page_hidden(int hidden) {
    if (auto* input = engine::InputSystem::Current()) input->InjectBackground(hidden != 0);
}
#endif

int main(int argc, char** argv) {
    const auto startedAt = std::chrono::steady_clock::now();
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "bramble-dash: " << parsed.error << "\n";
        return 2;
    }
    if (parsed.options.verbose) engine::Log::SetTerminalLevel(engine::LogLevel::Info);
    if (parsed.options.help) {
        std::cout << app::HelpText();
        return 0;
    }
    if (parsed.options.contentDir.empty()) parsed.options.contentDir = DefaultContentDir(argv[0]).string();
    if (parsed.options.bench) return app::RunBench(parsed.options, startedAt);
#ifndef __EMSCRIPTEN__
    if (parsed.options.checkLevels) return app::RunCheckLevels(parsed.options);
    if (parsed.options.autoplay) return app::RunAutoplay(parsed.options);
#endif
    auto run = std::make_shared<app::Run>(parsed.options, startedAt);
    if (int code = run->Start(); code != 0) return code;
#ifdef __EMSCRIPTEN__
    pageRun = run;
#endif
#ifdef __EMSCRIPTEN__
    engine::Assets::SetArrivalCheck(PageArrival);
    // Returns at once: the page runs the frames.
    engine::platform::RunFrameLoop(
        [run] {
            const bool more = run->Frame();
            if (backKeyHeld) {
                if (auto* input = engine::InputSystem::Current()) input->InjectKeyUp(engine::KeyCode::Escape);
                backKeyHeld = false;
            }
            return more;
        },
        [run] {
            run->Finish();
            // The game quit (the main menu's quit confirmation): the page leaves as an app closes.
            EM_ASM({
                if (Module.onGameQuit) Module.onGameQuit();
            });
        });
#else
    // Returns after the last frame.
    engine::platform::RunFrameLoop([run] { return run->Frame(); }, [run] { run->Finish(); });
#endif
    return run->exitCode();
}
