// bramble-dash: the game's executable. Reads the command line, sets up the data folder, the
// log, the preference store and the engine's services, opens the first scene and runs the
// frame loop in a window or headless.
#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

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
#include "engine/platform/platform.h"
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

nlohmann::json Report(const engine::Engine& e, long long frames) {
    nlohmann::json j;
    j["scene"] = e.ActiveScene().name();
    j["frames"] = frames;
    j["gameTime"] = e.clock().time;
    j["realTime"] = e.clock().unscaledTime;
    j["sections"] = engine::RunReport::Sections();
    if (!e.FatalError().empty()) j["error"] = e.FatalError();
    return j;
}

bool WriteReport(const fs::path& file, const engine::Engine& e, long long frames) {
    std::ofstream out(file);
    out << Report(e, frames).dump(2) << '\n';
    return static_cast<bool>(out);
}

// One run of the game: set up by Start, then one Frame per frame until it returns false, then
// Finish. It outlives main in the browser, where the page calls the frames.
class Run {
  public:
    explicit Run(app::Options o) : o_(std::move(o)) {}

    // Sets everything up and opens the first scene; 0 when the frame loop may start, else the
    // exit code.
    int Start(const char* argv0) {
        // Data folder, log and preferences first: everything after may log.
        if (!o_.dataDir.empty()) engine::Device::SetPersistentDataPath(o_.dataDir);
        fs::path data = engine::Device::PersistentDataPath();
        if (!Log::OpenFile(data / "bramble-dash.log"))
            Log::Warning("cannot open the log file in " + data.string());
        // A store that cannot be written (read-only, held by another process, a full disk) does
        // not stop the game: it runs with the values in memory and says progress will not be kept.
        if (!store_.Open(engine::PreferenceStore::PathIn(data)))
            Log::Warning("the preference store in " + data.string() +
                         " cannot be written: progress will not be kept");
        engine::Prefs::Bind(&store_);
        if (!o_.network.empty())
            engine::Device::SetReachabilityOverride(*engine::Device::ParseNetworkOption(o_.network));
        engine::Device::SetRecordLinksOnly(o_.headless);
        if (o_.seed) engine::Random::InitState(*o_.seed);

        // Content: settings, scene list, component types.
        fs::path content = o_.contentDir.empty() ? DefaultContentDir(argv0) : fs::path(o_.contentDir);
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

        e_ = std::make_unique<engine::Engine>();
        engine::Engine& e = *e_;
        e.SetSceneList(scenes);
        e.SetSceneSource(std::make_shared<engine::ContentLoader>());
        e.waitForBackgroundLoads = o_.headless;
        services_ = std::make_unique<app::Services>(e, o_);
        if (!services_->ok()) return 1;

        std::string first = !o_.scene.empty() ? o_.scene : scenes.empty() ? std::string() : scenes.front();
        if (!o_.level.empty()) first = services_->PrepareLevel(o_.level);
        // --pref values last, so they win over what --level set up.
        for (const app::PrefSetting& pref : o_.prefs) {
            if (const int* i = std::get_if<int>(&pref.value))
                engine::Prefs::SetInt(pref.key, *i);
            else if (const float* f = std::get_if<float>(&pref.value))
                engine::Prefs::SetFloat(pref.key, *f);
            else
                engine::Prefs::SetString(pref.key, std::get<std::string>(pref.value));
        }
        if (first.empty() || !e.LoadScene(first)) {
            if (e.FatalError().empty()) Log::Error("no scene to open");
            if (!o_.report.empty()) WriteReport(o_.report, e, 0);
            return 1;
        }
        last_ = clock::now();
        return 0;
    }

    // One frame of the loop; false once the loop is over.
    bool Frame() {
        engine::Engine& e = *e_;
        // The window's close button (or the system asking the app to end) quits, as the game's own
        // quit does.
        if (engine::Device::QuitRequested() || engine::Input::quitRequested() || !e.FatalError().empty())
            return false;
        if (o_.frames && frames_ >= *o_.frames) return false;
        bool lastFrame = o_.frames && frames_ + 1 == *o_.frames;
        services_->BeforeFrame(frames_, lastFrame);
        float dt = 1.0f / 60;
        if (!o_.headless) {
            auto now = clock::now();
            dt = std::chrono::duration<float>(now - last_).count();
            last_ = now;
        }
        e.Tick(dt);
        ++frames_;
        // Preference writes that met a busy database try again about once a second.
        if (frames_ % 60 == 0) store_.RetryWaitingWrites();
        if (services_->RunIsOver(frames_)) {
            // One more frame, drawn, for the screenshot of where the run ended.
            services_->BeforeFrame(frames_, true);
            e.Tick(dt);
            ++frames_;
            return false;
        }
        if (!o_.headless && !engine::platform::kHostPacesFrames) {
            // Vsync paces the window; this keeps a steady 60 when vsync is off.
            auto spent = clock::now() - last_;
            if (spent < kFrameBudget) std::this_thread::sleep_for(kFrameBudget - spent);
        }
        return true;
    }

    // After the loop: screenshot, report, teardown; sets the exit code.
    void Finish() { exitCode_ = Teardown(); }
    // The exit code: 0 until Finish has run and while all went well.
    int exitCode() const { return exitCode_; }

    // The run report so far (the browser page reads it).
    nlohmann::json ReportSoFar() const { return e_ ? Report(*e_, frames_) : nlohmann::json::object(); }

  private:
    using clock = std::chrono::steady_clock;
    static constexpr auto kFrameBudget = std::chrono::microseconds(16667);

    int Teardown() {
        engine::Engine& e = *e_;
        services_->AfterRun(frames_);

        int code = 0;
        if (!e.FatalError().empty()) code = 1;
        if (!o_.screenshot.empty() && !services_->Screenshot(o_.screenshot)) {
            Log::Error("cannot write the screenshot " + o_.screenshot);
            code = 1;
        }
        if (!o_.report.empty() && !WriteReport(o_.report, e, frames_)) {
            Log::Error("cannot write the report " + o_.report);
            code = 1;
        }
        e.UnloadAll();
        engine::Prefs::Bind(nullptr);
        return code;
    }

    app::Options o_;
    engine::PreferenceStore store_;
    std::unique_ptr<engine::Engine> e_;
    std::unique_ptr<app::Services> services_;
    long long frames_ = 0;
    clock::time_point last_;
    int exitCode_ = 0;
};

#ifdef __EMSCRIPTEN__
// The run the page asks about: it lives as long as the page.
std::shared_ptr<Run> pageRun;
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
    auto run = std::make_shared<Run>(parsed.options);
    if (int code = run->Start(argv[0]); code != 0) return code;
#ifdef __EMSCRIPTEN__
    pageRun = run;
#endif
    // Returns at once in the browser (the page runs the frames), after the last frame elsewhere.
    engine::platform::RunFrameLoop([run] { return run->Frame(); }, [run] { run->Finish(); });
    return run->exitCode();
}
