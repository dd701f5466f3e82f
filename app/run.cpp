#include "app/run.h"

#include <nlohmann/json.hpp>

#include "app/recording.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "engine/content/content_loader.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/run_report.h"
#include "engine/core/write_queue.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/render/font.h"
#include "engine/render/renderer.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using engine::Log;
using clock = std::chrono::steady_clock;
constexpr auto kFrameBudget = std::chrono::microseconds(16667);

double Ms(clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

nlohmann::json Report(const engine::Engine& e, const engine::Renderer* renderer, long long frames) {
    nlohmann::json j;
    j["scene"] = e.ActiveScene().name();
    j["frames"] = frames;
    j["gameTime"] = e.clock().time;
    j["realTime"] = e.clock().unscaledTime;
    j["sections"] = engine::RunReport::Sections();
    if (renderer) {
        // What the drawn frames cost in pixels: a headless run draws only the frames it pictures.
        const engine::DrawTotals& t = renderer->drawTotals();
        const engine::DrawStats& last = renderer->lastDrawStats();
        j["draw"] = {{"framesDrawn", t.frames},
                     {"overdrawMean", t.frames > 0 ? t.overdrawSum / static_cast<double>(t.frames) : 0.0},
                     {"overdrawPeak", t.overdrawPeak},
                     {"stills", t.stills},
                     {"stillOverdrawPeak", t.stillOverdrawPeak},
                     {"lastFrame",
                      {{"overdraw", last.Overdraw()},
                       {"pixels", last.pixels},
                       {"screenPixels", last.screenPixels},
                       {"drawn", last.drawn},
                       {"culled", last.culled},
                       {"drawCalls", last.calls}}}};
    }
    if (!e.FatalError().empty()) j["error"] = e.FatalError();
    return j;
}

bool WriteReport(const fs::path& file, const engine::Engine& e, const engine::Renderer* renderer,
                 long long frames) {
    std::ofstream out(file);
    out << Report(e, renderer, frames).dump(2) << '\n';
    return static_cast<bool>(out);
}

}  // namespace

int Run::Start() {
    // Data folder, log and preferences first: everything after may log.
    if (!o_.dataDir.empty()) engine::Device::SetPersistentDataPath(o_.dataDir);
    fs::path data = engine::Device::PersistentDataPath();
    if (!Log::OpenFile(data / "bramble-dash.log"))
        Log::Warning("cannot open the log file in " + data.string());
    engine::Device::SetDataFolderKept(!o_.progressNotKept);
    if (o_.progressNotKept)
        Log::Warning("the data folder " + data.string() +
                     " does not outlive this run: progress will not be kept");
    // A store that cannot be written (read-only, held by another process, a full disk) does
    // not stop the game: it runs with the values in memory and says progress will not be kept.
    if (o_.prefsInMemory) {
        store_.Open(std::string(engine::PreferenceStore::inMemory));
    } else if (!store_.Open(engine::PreferenceStore::PathIn(data))) {
        Log::Warning("the preference store in " + data.string() +
                     " cannot be written: progress will not be kept");
    }
    // In a window no frame waits for a file to reach the disk: saves and preference writes go
    // through the storage worker. Headless runs (tests, the checker's forked copies) write at once.
    engine::WriteQueue::Shared().SetBackground(!o_.headless);
    engine::Prefs::Bind(&store_);
    if (!o_.network.empty())
        engine::Device::SetReachabilityOverride(*engine::Device::ParseNetworkOption(o_.network));
    engine::Device::SetRecordLinksOnly(o_.headless);

    // A recording replays with its seed, from where it started, on the fixed frame clock.
    nlohmann::json recorded = nlohmann::json::object();
    if (!o_.input.empty()) {
        ScriptedInput peek;
        std::string ignored;  // a broken file is reported when the services read it
        if (peek.Load(o_.input, ignored)) recorded = peek.header();
    }
    if (!recorded.empty()) {
        o_.fixedFrameTime = true;
        if (auto seed = recorded.find("seed"); seed != recorded.end() && seed->is_number_unsigned()) {
            auto wanted = seed->get<std::uint32_t>();
            if (!o_.seed)
                o_.seed = wanted;
            else if (*o_.seed != wanted)
                Log::Warning("the input was recorded with the seed " + std::to_string(wanted) +
                             "; this run uses " + std::to_string(*o_.seed) + " and may go otherwise");
        }
        auto startField = recorded.find("start");
        const std::string start =
            startField != recorded.end() && startField->is_string() ? startField->get<std::string>() : "";
        // Where a recording starts is checked as --level and --scene are.
        if (startField != recorded.end() && start.rfind("level ", 0) != 0 && start.rfind("scene ", 0) != 0) {
            Log::Error(o_.input + ": \"start\" must be \"level S-L\" or \"scene NAME\"");
            return 1;
        }
        if (start.rfind("level ", 0) == 0 && !ValidLevel(start.substr(6))) {
            Log::Error(o_.input + ": \"start\" names level \"" + start.substr(6) +
                       "\", which the game does not have (a stage of 1-2 and a level of 1-10)");
            return 1;
        }
        if (o_.level.empty() && o_.scene.empty()) {
            if (start.rfind("level ", 0) == 0)
                o_.level = start.substr(6);
            else if (start.rfind("scene ", 0) == 0)
                o_.scene = start.substr(6);
        }
    }
    if (!o_.record.empty()) o_.fixedFrameTime = true;
    engine::Random::InitState(o_.seed.value_or(engine::Random::kDefaultSeed));

    // Content: settings, scene list, component types.
    fs::path content = o_.contentDir;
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
    RegisterEverything();
    if (!o_.record.empty() || recorded.contains("content")) contentHash_ = ContentHash(content);
    if (auto c = recorded.find("content"); c != recorded.end() && c->is_string() && *c != contentHash_)
        Log::Warning("the input was recorded on other content (hash " + c->get<std::string>() + ", now " +
                     contentHash_ + "): the run may go otherwise");

    e_ = std::make_unique<engine::Engine>();
    engine::Engine& e = *e_;
    e.SetSceneList(scenes);
    e.SetSceneSource(std::make_shared<engine::ContentLoader>());
    e.waitForBackgroundLoads = o_.headless;
    services_ = std::make_unique<Services>(e, o_);
    if (!services_->ok()) return 1;

    std::string first = !o_.scene.empty() ? o_.scene : scenes.empty() ? std::string() : scenes.front();
    start_ = !o_.level.empty() ? "level " + o_.level : "scene " + first;
    if (!o_.level.empty())
        first = services_->PrepareLevel(o_.level);
    else if (!o_.scene.empty())
        services_->PrepareScene(o_.scene);
    // --pref values last, so they win over what --level set up.
    for (const PrefSetting& pref : o_.prefs) {
        if (const int* i = std::get_if<int>(&pref.value))
            engine::Prefs::SetInt(pref.key, *i);
        else if (const float* f = std::get_if<float>(&pref.value))
            engine::Prefs::SetFloat(pref.key, *f);
        else
            engine::Prefs::SetString(pref.key, std::get<std::string>(pref.value));
    }
    if (first.empty() || !e.LoadScene(first)) {
        if (e.FatalError().empty()) Log::Error("no scene to open");
        if (!o_.report.empty()) WriteReport(o_.report, e, services_->renderer(), 0);
        return 1;
    }
    if (!o_.fpsLog.empty() && !OpenFpsLog()) return 1;
    if (!o_.memoryLog.empty()) {
        memoryLog_.reset(std::fopen(o_.memoryLog.c_str(), "w"));
        if (!memoryLog_) {
            Log::Error("cannot write the memory log " + o_.memoryLog);
            return 1;
        }
        std::fputs(
            "scene\tlast_frame\ttextures\ttexture_bytes\ttext_pictures\ttext_bytes\tsprites\tclips\t"
            "resident_kb\n",
            memoryLog_.get());
    }
    last_ = due_ = clock::now();
    return 0;
}

bool Run::OpenFpsLog() {
    fpsLog_.reset(std::fopen(o_.fpsLog.c_str(), "w"));
    if (!fpsLog_) {
        Log::Error("cannot write the fps log " + o_.fpsLog);
        return false;
    }
    e_->phaseTimes = &phases_;
    // Tab-separated, one line per frame after this header; times in milliseconds.
    std::fputs(
        "frame\tframe_ms\twork_ms\tinput_ms\tfixed_ms\thooks_ms\ttasks_ms\ttweens_ms\tdraw_list_ms\t"
        "interface_ms\tend_ms\traster_ms\toverdraw\tdrawn\tculled\tdraw_calls\tnew_textures\tscene\n",
        fpsLog_.get());
    return true;
}

namespace {

// The resident size of this process in KB (0 where the system does not say).
long ResidentKb() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

void Run::SampleMemory() {
    const void* scene = &e_->ActiveScene();
    if (memory_.scene && scene != memory_.scene) WriteMemorySample();
    const engine::Renderer* r = services_->renderer();
    const engine::TextCacheSize text = engine::TextCacheNow();
    memory_ = {scene,
               e_->ActiveScene().name(),
               frames_,
               r ? r->textureCount() : 0,
               r ? r->textureBytes() : 0,
               text.pictures,
               text.bytes,
               engine::Assets::CachedCount("sprite"),
               engine::Assets::CachedCount("clip"),
               ResidentKb()};
}

void Run::WriteMemorySample() {
    const MemorySample& m = memory_;
    std::fprintf(memoryLog_.get(), "%s\t%lld\t%zu\t%zu\t%zu\t%zu\t%zu\t%zu\t%ld\n", m.name.c_str(), m.frame,
                 m.textures, m.textureBytes, m.texts, m.textBytes, m.sprites, m.clips, m.residentKb);
}

void Run::LogFrame(double intervalMs, double workMs) {
    const engine::FramePhases& p = phases_;
    const engine::Renderer* r = services_->renderer();
    bool drawn = r && r->WillDraw();
    engine::DrawStats none;
    const engine::DrawStats& d = drawn ? r->lastDrawStats() : none;
    std::fprintf(
        fpsLog_.get(),
        "%lld\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%d\t%d\t%d\t%d\t%s\n",
        frames_, intervalMs, workMs, p.input * 1e3, p.fixedSteps * 1e3, p.hooks * 1e3, p.tasks * 1e3,
        p.tweens * 1e3, p.drawList * 1e3, p.interface * 1e3, p.endOfFrame * 1e3,
        drawn ? static_cast<double>(r->lastDrawMs()) : 0.0, d.Overdraw(), d.drawn, d.culled, d.calls,
        d.texturesMade, e_->ActiveScene().name().c_str());
}

bool Run::Frame() {
    engine::Engine& e = *e_;
    // The window's close button (or the system asking the app to end) quits, as the game's own
    // quit does.
    if (engine::Device::QuitRequested() || engine::Input::quitRequested() || !e.FatalError().empty()) {
        if (!e.FatalError().empty()) return false;
        services_->recorder().NoteQuit(frames_);
        // A quit is a normal end: the screenshot shows where the game was. The frame is drawn
        // once more as it stands (no time passes in it), since a headless run draws only the frames
        // it pictures and a quit comes unannounced.
        if (engine::Renderer* renderer = services_->renderer(); renderer && !o_.screenshot.empty()) {
            renderer->RequestCapture();
            e.Tick(0);
        }
        return false;
    }
    if (o_.frames && frames_ >= *o_.frames) return false;
    bool lastFrame = o_.frames && frames_ + 1 == *o_.frames;
    services_->BeforeFrame(frames_, lastFrame);
    float dt = 1.0f / 60;
    auto start = clock::now();
    double intervalMs = Ms(start - last_);
    if (!o_.headless && !o_.fixedFrameTime) dt = std::chrono::duration<float>(start - last_).count();
    last_ = start;
    e.Tick(dt);
    if (fpsLog_) LogFrame(intervalMs, Ms(clock::now() - start));
    if (memoryLog_) SampleMemory();
    ++frames_;
    if (frames_ == 1 && !o_.headless) LogFirstFrame();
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
        // Vsync paces the window; this keeps a steady 60 when vsync is off. Frames are due every
        // 1/60 s: sleeping until the next one is due (not for what is left of this one) keeps the
        // rate at 60 however long each sleep overshoots. A run that fell more than a frame behind
        // starts counting again instead of rushing frames to catch up.
        auto now = clock::now();
        due_ += kFrameBudget;
        if (due_ + kFrameBudget < now)
            due_ = now;
        else if (due_ > now)
            std::this_thread::sleep_until(due_);
    }
    return true;
}

void Run::LogFirstFrame() const {
    // The time a player waits for the game to show something, and the clock reading it was shown at
    // (the monotonic clock, for comparing with when the process was launched).
    const auto now = clock::now();
    char line[160];
    std::snprintf(
        line, sizeof line, "first frame on screen %.1f ms after start (\"%s\", steady clock %.3f s)",
        std::chrono::duration<double, std::milli>(now - startedAt_).count(), e_->ActiveScene().name().c_str(),
        std::chrono::duration<double>(now.time_since_epoch()).count());
    Log::Info(line);
}

nlohmann::json Run::ReportSoFar() const {
    return e_ ? Report(*e_, services_ ? services_->renderer() : nullptr, frames_) : nlohmann::json::object();
}

int Run::Teardown() {
    engine::Engine& e = *e_;
    services_->AfterRun(frames_);

    int code = 0;
    if (!e.FatalError().empty()) code = 1;
    if (!o_.screenshot.empty() && !services_->Screenshot(o_.screenshot)) {
        Log::Error("cannot write the screenshot " + o_.screenshot);
        code = 1;
    }
    if (memoryLog_ && memory_.scene) WriteMemorySample();
    if (memoryLog_ && std::fflush(memoryLog_.get()) != 0) {
        Log::Error("cannot write the memory log " + o_.memoryLog);
        code = 1;
    }
    if (fpsLog_ && std::fflush(fpsLog_.get()) != 0) {
        Log::Error("cannot write the fps log " + o_.fpsLog);
        code = 1;
    }
    if (!o_.report.empty() && !WriteReport(o_.report, e, services_->renderer(), frames_)) {
        Log::Error("cannot write the report " + o_.report);
        code = 1;
    }
    std::string error;
    if (!o_.record.empty() &&
        !services_->recorder().Write(o_.record, o_.seed.value_or(engine::Random::kDefaultSeed), start_,
                                     contentHash_, error)) {
        Log::Error(error);
        code = 1;
    }
    e.UnloadAll();
    // A quit leaves on disk the last state the game wrote: the writes still queued finish first.
    engine::WriteQueue::Shared().Finish();
    engine::Prefs::Bind(nullptr);
    return code;
}

}  // namespace app
