#include "app/bench.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/run.h"
#include "engine/core/frame_phases.h"
#include "engine/core/game_object.h"
#include "engine/core/run_report.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "engine/render/renderer.h"
#include "game/state/file_save_and_load.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using clock = std::chrono::steady_clock;

// The densest level (most objects and tiles in its map: the cave's finale), then the level loaded
// after its results. The last level has no next one, so it is the one before it, chosen in the
// level selection as a player going back for its honey pots would.
constexpr const char* kDensestLevel = "2-10";
constexpr const char* kNextLevel = "2-9";
constexpr long long kDefaultFrames = 3600;  // a minute of game time at 60 frames a second
constexpr float kFrameTime = 1.0f / 60;
// A player's touches through level 2-10, by frame from the level's request: the tutorial closed,
// the jumps (held ones over the wide fall zones) that reach the finish. Without them the run
// would wait at the tutorial.
constexpr const char* kLevelScript =
    R"([{"frame":2,"event":"pointerDown","x":1150,"y":810},{"frame":3,"event":"pointerUp"},)"
    R"({"frame":4,"event":"pointerDown","x":1150,"y":810},{"frame":5,"event":"pointerUp"},)"
    R"({"frame":6,"event":"pointerDown","x":1150,"y":810},{"frame":7,"event":"pointerUp"},)"
    R"({"frame":114,"event":"pointerDown","x":850,"y":480},{"frame":129,"event":"pointerUp"},)"
    R"({"frame":196,"event":"pointerDown","x":850,"y":480},{"frame":197,"event":"pointerUp"},)"
    R"({"frame":254,"event":"pointerDown","x":850,"y":480},{"frame":255,"event":"pointerUp"},)"
    R"({"frame":415,"event":"pointerDown","x":850,"y":480},{"frame":430,"event":"pointerUp"},)"
    R"({"frame":479,"event":"pointerDown","x":850,"y":480},{"frame":494,"event":"pointerUp"},)"
    R"({"frame":698,"event":"pointerDown","x":850,"y":480},{"frame":699,"event":"pointerUp"},)"
    R"({"frame":862,"event":"pointerDown","x":850,"y":480},{"frame":863,"event":"pointerUp"},)"
    R"({"frame":905,"event":"pointerDown","x":850,"y":480},{"frame":906,"event":"pointerUp"},)"
    R"({"frame":946,"event":"pointerDown","x":850,"y":480},{"frame":947,"event":"pointerUp"},)"
    R"({"frame":999,"event":"pointerDown","x":850,"y":480},{"frame":1000,"event":"pointerUp"},)"
    R"({"frame":1081,"event":"pointerDown","x":850,"y":480},{"frame":1096,"event":"pointerUp"},)"
    R"({"frame":1324,"event":"pointerDown","x":850,"y":480},{"frame":1325,"event":"pointerUp"},)"
    R"({"frame":1391,"event":"pointerDown","x":850,"y":480},{"frame":1406,"event":"pointerUp"},)"
    R"({"frame":1493,"event":"pointerDown","x":850,"y":480},{"frame":1494,"event":"pointerUp"}])";

// The run being measured, ticked with the scripted taps; frames count from the level's request.
struct Player {
    Run& run;
    long long frame = 0;
    void Tick() {
        run.services().BeforeFrame(frame++, false);
        run.engine().Tick(kFrameTime);
    }
};

double Ms(clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The value at fraction `q` (0..1) of the sorted values; 0 for none.
double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    auto i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// The peak resident size of this process in MB, from the kernel's high-water mark; -1 unknown.
double PeakResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

// A folder of the bench's own under the current one (the disk the game would write to, where a
// temporary folder may be in memory), removed at the end.
struct BenchFolder {
    fs::path path = fs::current_path() / ("bramble-bench-" + std::to_string(::getpid()));
    BenchFolder() { fs::create_directories(path); }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Asks for level `level` as the level selection would and ticks until its first frame ran;
// the milliseconds from the request, or a negative value when it never opened.
double LoadLevel(Player& player, const char* level) {
    engine::Engine& e = player.run.engine();
    auto asked = clock::now();
    std::string scene = player.run.services().PrepareLevel(level);
    if (!e.LoadScene(scene)) return -1;
    for (int i = 0; i < 600 && e.FatalError().empty(); ++i) {
        bool open = e.ActiveScene().name() == scene;
        player.Tick();
        if (open) return Ms(clock::now() - asked);
    }
    return -1;
}

// True once the level's results or game-over popup is up.
bool RunEnded() {
    const auto& sections = engine::RunReport::Sections();
    auto level = sections.find("level");
    return level != sections.end() &&
           (level->value("completionPopUp", false) || level->value("gameOverPopUp", false));
}

// How the level's run stood at the end of the workload, from its report section.
std::string RunState() {
    const auto& sections = engine::RunReport::Sections();
    auto level = sections.find("level");
    if (level == sections.end()) return "no level section";
    char text[96];
    std::snprintf(text, sizeof text, "%s at %.1f m", level->value("outcome", std::string("running")).c_str(),
                  level->value("distance", 0.0));
    return text;
}

using Phase = double engine::FramePhases::*;
struct PhaseName {
    const char* name;
    Phase field;
};
constexpr PhaseName kPhases[] = {
    {"start of frame (input, headless audio)", &engine::FramePhases::input},
    {"fixed steps", &engine::FramePhases::fixedSteps},
    {"fixed steps, FixedUpdate hooks", &engine::FramePhases::fixedHooks},
    {"fixed steps, physics and contacts", &engine::FramePhases::physics},
    {"hooks (Start, Update, LateUpdate, OnGUI)", &engine::FramePhases::hooks},
    {"tasks and delayed calls", &engine::FramePhases::tasks},
    {"tweens", &engine::FramePhases::tweens},
    {"draw list", &engine::FramePhases::drawList},
    {"interface", &engine::FramePhases::interface},
    {"end of frame", &engine::FramePhases::endOfFrame},
};

// What a simulated stretch of a level cost.
struct SimulationCost {
    double gamePerWall = 0;
    std::vector<double> frameMs;
    // The median of the first `n` frames.
    double MedianOfFirst(size_t n) const {
        return Quantile({frameMs.begin(), frameMs.begin() + static_cast<long>(std::min(n, frameMs.size()))},
                        0.5);
    }
};

// Plays the open level with phase timing until its popup is up or `frames` frames have run, and
// prints the speed and costs (with `details`, frame by frame phase).
SimulationCost Simulate(Player& player, long long frames, bool details = true) {
    engine::Engine& e = player.run.engine();
    std::vector<double> total;
    std::vector<engine::FramePhases> phases;
    total.reserve(static_cast<size_t>(frames));
    phases.reserve(static_cast<size_t>(frames));
    engine::FramePhases p;
    e.phaseTimes = &p;
    double gameStart = e.clock().time;
    clock::duration wall{};
    for (long long i = 0; i < frames && e.FatalError().empty() && !RunEnded(); ++i) {
        auto t = clock::now();
        player.Tick();
        auto spent = clock::now() - t;
        wall += spent;
        total.push_back(Ms(spent));
        phases.push_back(p);
    }
    e.phaseTimes = nullptr;
    double game = e.clock().time - gameStart;
    double seconds = std::chrono::duration<double>(wall).count();
    SimulationCost cost{seconds > 0 ? game / seconds : 0.0, total};
    if (!details) return cost;
    std::printf(
        "bench simulation: level %s, %zu frames, %.1f game s in %.3f wall s: %.0f game s per wall s (%s)\n",
        kDensestLevel, total.size(), game, seconds, seconds > 0 ? game / seconds : 0.0, RunState().c_str());
    std::printf("bench frame: median %.3f ms, p99 %.3f ms, worst %.3f ms\n", Quantile(total, 0.5),
                Quantile(total, 0.99), Quantile(total, 1.0));
    for (const PhaseName& ph : kPhases) {
        std::vector<double> v;
        v.reserve(phases.size());
        for (const auto& f : phases) v.push_back(f.*ph.field * 1000.0);
        std::printf("bench frame phase %s: median %.3f ms, p99 %.3f ms\n", ph.name, Quantile(v, 0.5),
                    Quantile(v, 0.99));
    }
    return cost;
}

// Scene objects of the open scene, and how many of them are active in the hierarchy.
void PrintObjects(engine::Engine& e, const char* level) {
    long long all = 0, active = 0;
    e.ActiveScene().ForEach([&](const engine::GameObject& o) {
        ++all;
        if (o.activeInHierarchy()) ++active;
    });
    std::printf("bench level objects: %lld in the scene of level %s, %lld of them active\n", all, level,
                active);
}

// Times `n` runs of `fn` and returns the median in milliseconds.
template <class Fn>
double MedianMs(int n, Fn&& fn) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) {
        auto t = clock::now();
        fn(i);
        v.push_back(Ms(clock::now() - t));
    }
    return Quantile(v, 0.5);
}

}  // namespace

int RunBench(Options o, clock::time_point startedAt) {
    long long frames = o.frames.value_or(kDefaultFrames);
    BenchFolder folder;
    o.headless = true;
    o.frames.reset();
    if (o.dataDir.empty()) o.dataDir = folder.path.string();
    if (!o.seed) o.seed = 1;  // the same workload every time
    o.input = (folder.path / "level-taps.json").string();
    std::ofstream(o.input) << kLevelScript;

    // Start-up: from main to the end of the first scene's first frame, drawn as a player would see
    // it (its images decoded and made textures), though headless.
    Run run(o);
    if (int code = run.Start(); code != 0) return code;
    engine::Engine& e = run.engine();
    if (auto* renderer = e.GetSystem<engine::Renderer>()) renderer->RequestCapture();
    e.Tick(kFrameTime);
    std::printf("bench start-up: %.1f ms from main to the first frame of \"%s\", drawn\n",
                Ms(clock::now() - startedAt), e.ActiveScene().name().c_str());

    Player player{run};
    // The time from the request to the level's first frame; negative (and said) if it did not open.
    auto open = [&](const char* level) {
        const double ms = LoadLevel(player, level);
        if (ms < 0) std::fprintf(stderr, "bramble-dash: the bench could not open level %s\n", level);
        return ms;
    };
    const double load = open(kDensestLevel);
    if (load < 0) {
        run.Finish();
        return 1;
    }
    std::printf("bench level load: %.1f ms from the request to the first frame of level %s\n", load,
                kDensestLevel);
    PrintObjects(e, kDensestLevel);
    const SimulationCost alone = Simulate(player, frames);
    for (int i = 0; i < 60; ++i) player.Tick();  // a second of the results
    const double next = open(kNextLevel);
    if (next < 0) {
        run.Finish();
        return 1;
    }
    std::printf("bench next level load: %.1f ms from the request to the first frame of level %s\n", next,
                kNextLevel);
    for (long long i = 0; i < std::min(frames, 120LL); ++i) player.Tick();
    std::printf("bench peak resident: %.1f MB over the menu, level %s, its results and level %s\n",
                PeakResidentMb(), kDensestLevel, kNextLevel);

    // The same level again, raced against the best run its first play kept: what the ghost costs.
    if (open(kDensestLevel) >= 0) {
        const SimulationCost raced = Simulate(
            player, std::min<long long>(frames, static_cast<long long>(alone.frameMs.size())), false);
        const bool ghost = engine::RunReport::Section("level").value("ghost", false);
        const size_t n = raced.frameMs.size();
        std::printf(
            "bench ghost: level %s %s its kept best run, %zu frames: median frame %.3f ms, %.3f ms "
            "over the same frames of the first play\n",
            kDensestLevel, ghost ? "raced against" : "without", n, raced.MedianOfFirst(n),
            alone.MedianOfFirst(n));
    }

    // Storage: each preference write is its own synced transaction; a save writes a temporary
    // file, syncs it and renames it over the old one.
    constexpr int kWrites = 20;
    double pref = MedianMs(kWrites, [](int i) { engine::Prefs::SetInt("BenchProbe", i); });
    std::printf("bench preference write: median %.3f ms of %d, each flushed\n", pref, kWrites);
    game::FileSaveAndLoad save;
    save.LoadDataOfStage();
    double saved = MedianMs(kWrites, [&save](int) { save.SaveDataOfObject(0); });
    std::printf("bench save: median %.3f ms of %d, each flushed and renamed\n", saved, kWrites);

    run.Finish();
    return run.exitCode() != 0 || !e.FatalError().empty() ? 1 : 0;
}

}  // namespace app
