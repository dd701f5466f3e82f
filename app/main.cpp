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
#include "engine/core/log.h"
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
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// The run report so far as JSON text, for the page (valid until the next call).
extern "C" EMSCRIPTEN_KEEPALIVE const char* bramble_report() {
    static std::string text;
    text = pageRun ? pageRun->ReportSoFar().dump() : std::string("{}");
    return text.c_str();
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
    // Returns at once in the browser (the page runs the frames), after the last frame elsewhere.
    engine::platform::RunFrameLoop([run] { return run->Frame(); }, [run] { run->Finish(); });
    return run->exitCode();
}
