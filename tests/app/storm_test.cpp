// The input storm: every scene and the level played under a seeded storm of pointers, fingers,
// keys, focus and background changes (the game's own frame clock, no wall time), then left
// alone a while. The game must neither crash nor say anything at error level, and every popup
// left open must still offer an active, pressable button (a way out). A quit ends each storm.
// Each storm runs the game in a process of its own (its state is the process's).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/run.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr long long kStormFrames = 2400;  // 40 s of game time
constexpr long long kSettleFrames = 900;  // then 15 s without input: chains play to their end

// The popups a player must be able to leave, each open while its object is active: by its name,
// or by its parent's name for popups that are the "Popup" or "Consent" child of a holder.
const std::set<std::string> kPopups = {"Game Over PopUp", "Level Up PopUp"};
const std::set<std::pair<std::string, std::string>> kPopupsIn = {
    {"Settings Popup", "Popup"}, {"Privacy PopUp", "Popup"}, {"Consent Panel", "Consent"}};

bool IsOpenPopup(const engine::GameObject& obj) {
    if (!obj.activeInHierarchy()) return false;
    if (kPopups.count(obj.name)) return true;
    const engine::Transform* parent = obj.transform().Parent();
    return parent && kPopupsIn.count({parent->gameObject().name, obj.name});
}

struct Storm {
    const char* start;  // "--scene" or "--level" value
    bool level;
    const char* network;
};

/// The storm's events, every 1 to 6 frames: taps and drags of the pointer and of up to four
/// fingers at once, key presses, focus and background changes; then everything let go.
json StormEvents(std::mt19937& random, int& count) {
    const char* keys[] = {"space", "escape", "return", "up", "down", "left", "right", "gamepadSouth"};
    std::uniform_int_distribution<int> gap(1, 6), kind(0, 99), x(0, 1699), y(0, 959), finger(0, 3), key(0, 7),
        hold(1, 12);
    std::vector<json> events;
    auto at = [](long long frame, json e) {
        e["frame"] = frame;
        return e;
    };
    bool focus = true, background = false;
    for (long long f = 1; f < kStormFrames; f += gap(random)) {
        const int k = kind(random);
        const long long up = f + hold(random);
        if (k < 45) {
            // A tap where it went down, or a drag ending elsewhere.
            const int px = x(random), py = y(random);
            events.push_back(at(f, {{"event", "pointerDown"}, {"x", px}, {"y", py}}));
            const bool drag = k >= 35;
            if (drag)
                events.push_back(at(f + 1, {{"event", "pointerMove"}, {"x", x(random)}, {"y", y(random)}}));
            events.push_back(
                at(up, {{"event", "pointerUp"}, {"x", drag ? x(random) : px}, {"y", drag ? y(random) : py}}));
        } else if (k < 70) {
            const int id = finger(random), px = x(random), py = y(random);
            events.push_back(at(f, {{"event", "fingerDown"}, {"finger", id}, {"x", px}, {"y", py}}));
            if (k >= 62)
                events.push_back(
                    at(f + 1, {{"event", "fingerMove"}, {"finger", id}, {"x", x(random)}, {"y", y(random)}}));
            events.push_back(at(up, {{"event", "fingerUp"}, {"finger", id}, {"x", px}, {"y", py}}));
        } else if (k < 94) {
            const int which = key(random);
            // The back key is rarer: on the main menu it offers to quit, and a storm should last.
            if (which == 1 && kind(random) < 70) continue;
            events.push_back(at(f, {{"event", "keyDown"}, {"key", keys[which]}}));
            events.push_back(at(up, {{"event", "keyUp"}, {"key", keys[which]}}));
        } else if (k < 97) {
            focus = !focus;
            events.push_back(at(f, {{"event", focus ? "focusGained" : "focusLost"}}));
        } else {
            background = !background;
            events.push_back(at(f, {{"event", background ? "background" : "foreground"}}));
        }
    }
    // Everything let go, the window in front again; a quit after the popups were looked at.
    const long long end = kStormFrames + 20;
    events.push_back(at(end, {{"event", "pointerUp"}}));
    for (int i = 0; i < 4; ++i)
        events.push_back(at(end, {{"event", "fingerUp"}, {"finger", i}, {"x", 0}, {"y", 0}}));
    for (const char* k : keys) events.push_back(at(end, {{"event", "keyUp"}, {"key", k}}));
    events.push_back(at(end, {{"event", "focusGained"}}));
    events.push_back(at(end, {{"event", "foreground"}}));
    events.push_back(at(kStormFrames + kSettleFrames + 1, {{"event", "quit"}}));
    count = static_cast<int>(events.size());
    return json(events);  // the game orders them by frame
}

/// In the storm's own process: plays it and checks the popups; returns what went wrong.
std::string PlayStorm(const Storm& s, const fs::path& folder, const fs::path& input) {
    app::Options o;
    o.headless = true;
    o.contentDir = (fs::path(BRAMBLE_SOURCE_DIR) / "content").string();
    o.dataDir = (folder / "D").string();
    o.input = input.string();
    o.network = s.network;
    o.seed = 4242;
    (s.level ? o.level : o.scene) = s.start;
    o.frames = kStormFrames + kSettleFrames + 10;
    // What the game says goes to a file, read back at the end.
    const fs::path said = folder / "said.txt";
    if (!std::freopen(said.c_str(), "w", stderr)) return "cannot catch what the game says";
    app::Run run(o);
    if (run.Start() != 0) return "the run did not start";
    std::string problems;
    bool looked = false;
    int popupsOpen = 0;
    while (run.Frame()) {
        if (looked || run.frames() != kStormFrames + kSettleFrames) continue;
        looked = true;
        // Every popup still open offers a way out.
        engine::Engine::Get().ActiveScene().ForEach([&](engine::GameObject& obj) {
            if (!IsOpenPopup(obj)) return;
            ++popupsOpen;
            bool wayOut = false;
            for (engine::Button* b : obj.GetComponentsInChildren<engine::Button>())
                wayOut = wayOut || (b->interactable && b->enabled());
            if (!wayOut) problems += "\"" + obj.name + "\" is open with no button to press; ";
        });
    }
    const long long frames = run.frames();
    const std::string scene = engine::Engine::Get().ActiveScene().name();
    const size_t scenes = run.ReportSoFar()["sections"].value("scenes", json::array()).size();
    run.Finish();
    if (run.exitCode() != 0) problems += "exit code " + std::to_string(run.exitCode()) + "; ";
    std::fflush(stderr);
    std::ifstream in(said);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("[error] ", 0) == 0) problems += line + "; ";
    std::printf(
        "storm from %s (network %s): %lld frames%s, %zu scene(s) opened, \"%s\" at the end, %d popup(s) "
        "open\n",
        s.start, s.network, frames, looked ? "" : " (the storm itself quit)", scenes, scene.c_str(),
        popupsOpen);
    return problems;
}

TEST(InputStorm, EverySceneAndTheLevelTakeAStormAndLeaveNoPopupWithoutAWayOut) {
    const Storm storms[] = {
        {"1. Main Menu Scene", false, "wifi"},
        {"1. Main Menu Scene", false, "none"},
        {"2. Main Selection Scene", false, "wifi"},
        {"3. Vizar Ezev Level Scene Selection Scene", false, "none"},
        {"1-1", true, "wifi"},
        {"2-10", true, "none"},
        {"AdsDebug", false, "wifi"},
    };
    std::mt19937 random(20270104);
    int events = 0;
    for (const Storm& s : storms) {
        SCOPED_TRACE(std::string(s.start) + " " + s.network);
        TempFolder temp{"bramble-storm"};
        int count = 0;
        std::ofstream(temp / "storm.json") << StormEvents(random, count).dump();
        events += count;
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        std::fflush(stdout);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            const std::string problems = PlayStorm(s, temp.folder, temp / "storm.json");
            std::fflush(stdout);
            if (!problems.empty() && ::write(pipeEnds[1], problems.data(), problems.size()) < 0) ::_exit(3);
            ::_exit(problems.empty() ? 0 : 1);
        }
        ::close(pipeEnds[1]);
        std::string problems;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            problems.append(buffer, static_cast<size_t>(n));
        ::close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status))
            << "the game crashed (signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
        EXPECT_TRUE(problems.empty()) << problems;
    }
    std::printf("storm: %zu storms, %d events\n", std::size(storms), events);
}

}  // namespace
