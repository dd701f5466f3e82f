// bramble-dash: the game's executable. Reads the command line, sets up the data folder, the
// log, the preference store and the engine's services, opens the first scene and runs the
// frame loop in a window or headless.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/options.h"
#include "app/services.h"
#include "engine/content/content_loader.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/run_report.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;

fs::path DefaultContentDir(const char* argv0) {
    // Installed next to the executable, or the source tree's content folder for a build.
    std::error_code ec;
    fs::path exe = fs::weakly_canonical(fs::path(argv0), ec);
    for (fs::path p : {exe.parent_path() / "content", exe.parent_path().parent_path() / "content"})
        if (fs::exists(p / "scenes.json")) return p;
    return fs::path(BRAMBLE_CONTENT_DIR);
}

bool WriteReport(const fs::path& file, const engine::Engine& e, long long frames) {
    nlohmann::json j;
    j["scene"] = e.ActiveScene().name();
    j["frames"] = frames;
    j["gameTime"] = e.clock().time;
    j["realTime"] = e.clock().unscaledTime;
    j["sections"] = engine::RunReport::Sections();
    if (!e.FatalError().empty()) j["error"] = e.FatalError();
    std::ofstream out(file);
    out << j.dump(2) << '\n';
    return static_cast<bool>(out);
}

int Run(const app::Options& o, const char* argv0) {
    // Data folder, log and preferences first: everything after may log.
    if (!o.dataDir.empty()) engine::Device::SetPersistentDataPath(o.dataDir);
    fs::path data = engine::Device::PersistentDataPath();
    if (!Log::OpenFile(data / "bramble-dash.log"))
        Log::Warning("cannot open the log file in " + data.string());
    engine::PreferenceStore store;
    if (!store.Open(engine::PreferenceStore::PathIn(data))) {
        Log::Error("cannot open the preference store in " + data.string());
        return 1;
    }
    engine::Prefs::Bind(&store);
    if (!o.network.empty())
        engine::Device::SetReachabilityOverride(*engine::Device::ParseNetworkOption(o.network));
    engine::Device::SetRecordLinksOnly(o.headless);
    if (o.seed) engine::Random::InitState(*o.seed);

    // Content: settings, scene list, component types.
    fs::path content = o.contentDir.empty() ? DefaultContentDir(argv0) : fs::path(o.contentDir);
    engine::Assets::SetContentRoot(content);
    std::string error;
    if (!engine::ProjectSettings::Load(content / "project.json", error)) {
        Log::Error(error);
        return 1;
    }
    std::vector<std::string> scenes;
    if (!engine::ReadSceneList(content / "scenes.json", scenes, error)) {
        Log::Error(error);
        return 1;
    }
    app::RegisterEverything();

    engine::Engine e;
    e.SetSceneList(scenes);
    e.SetSceneSource(std::make_shared<engine::ContentLoader>());
    e.waitForBackgroundLoads = o.headless;
    app::Services services(e, o);
    if (!services.ok()) return 1;

    std::string first = !o.scene.empty() ? o.scene : scenes.empty() ? std::string() : scenes.front();
    if (!o.level.empty()) first = services.PrepareLevel(o.level);
    // --pref values last, so they win over what --level set up.
    for (const app::PrefSetting& pref : o.prefs) {
        if (const int* i = std::get_if<int>(&pref.value))
            engine::Prefs::SetInt(pref.key, *i);
        else if (const float* f = std::get_if<float>(&pref.value))
            engine::Prefs::SetFloat(pref.key, *f);
        else
            engine::Prefs::SetString(pref.key, std::get<std::string>(pref.value));
    }
    if (first.empty() || !e.LoadScene(first)) {
        if (e.FatalError().empty()) Log::Error("no scene to open");
        if (!o.report.empty()) WriteReport(o.report, e, 0);
        return 1;
    }

    // The frame loop.
    long long frames = 0;
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    const auto frameBudget = std::chrono::microseconds(16667);
    // The window's close button (or the system asking the app to end) quits, as the game's own
    // quit does.
    while (!engine::Device::QuitRequested() && !engine::Input::quitRequested() && e.FatalError().empty()) {
        if (o.frames && frames >= *o.frames) break;
        bool lastFrame = o.frames && frames + 1 == *o.frames;
        services.BeforeFrame(frames, lastFrame);
        float dt = 1.0f / 60;
        if (!o.headless) {
            auto now = clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        e.Tick(dt);
        ++frames;
        if (services.RunIsOver(frames)) {
            // One more frame, drawn, for the screenshot of where the run ended.
            services.BeforeFrame(frames, true);
            e.Tick(dt);
            ++frames;
            break;
        }
        if (!o.headless) {
            // Vsync paces the window; this keeps a steady 60 when vsync is off.
            auto spent = clock::now() - last;
            if (spent < frameBudget) std::this_thread::sleep_for(frameBudget - spent);
        }
    }
    services.AfterRun(frames);

    int code = 0;
    if (!e.FatalError().empty()) code = 1;
    if (!o.screenshot.empty() && !services.Screenshot(o.screenshot)) {
        Log::Error("cannot write the screenshot " + o.screenshot);
        code = 1;
    }
    if (!o.report.empty() && !WriteReport(o.report, e, frames)) {
        Log::Error("cannot write the report " + o.report);
        code = 1;
    }
    e.UnloadAll();
    engine::Prefs::Bind(nullptr);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "bramble-dash: " << parsed.error << "\n";
        return 2;
    }
    if (parsed.options.help) {
        std::cout << app::HelpText();
        return 0;
    }
    return Run(parsed.options, argv[0]);
}
