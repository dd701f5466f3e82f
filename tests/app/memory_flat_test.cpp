// Memory over replays: level 1-1 failed and replayed five times, headless with every fourth frame
// drawn, so its pictures are made into textures as a player's screen makes them. The memory log
// gives, for each scene as it goes, the textures, text pictures, pictures and sounds the caches
// held at its last frame: each replay of the same run holds the same, and the loading screen
// between them holds what a loading screen opened on its own holds, nothing of the level. (The
// resident size it also gives is not checked: the decoding threads' heaps make it vary from run
// to run.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/run_game.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kLevelScene = "4. Vizar Ezev Level Scene";
// Frames of the failed run of 1-1-fail-replay.json: its one jump at 175 lands it in the first
// gap, its game-over popup's Replay is pressed at 700, the loading screen runs from 798 and the
// level opens again at 1100. A replay (no tutorial taps before it) makes the same jump four frames
// sooner after it opens, and the next one opens 1100 frames after it.
constexpr long long kFirstJump = 175, kFirstPress = 700, kFirstReopen = 1100, kReplayEarlier = 4,
                    kReplayPeriod = 1100;
constexpr int kReplays = 5;

struct Line {
    std::string scene;
    long long frame = 0;
    long long textures = 0, textureBytes = 0, texts = 0, textBytes = 0, sprites = 0, clips = 0,
              residentKb = 0;
};

std::vector<Line> ReadLog(const fs::path& file) {
    std::ifstream in(file);
    std::vector<Line> lines;
    std::string text;
    std::getline(in, text);  // the header
    while (std::getline(in, text)) {
        std::istringstream row(text);
        Line l;
        std::getline(row, l.scene, '\t');
        row >> l.frame >> l.textures >> l.textureBytes >> l.texts >> l.textBytes >> l.sprites >> l.clips >>
            l.residentKb;
        EXPECT_FALSE(row.fail()) << text;
        lines.push_back(l);
    }
    return lines;
}

// The failed run's touches, then Replay pressed on each game-over popup (three presses a few
// frames apart, as a player does; the first one counts).
json ReplayInput() {
    json events = json::array();
    json failed = json::parse(
        std::ifstream(fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/inputs/1-1-fail-replay.json"));
    for (const json& e : failed)
        if (e["frame"].get<long long>() < kFirstPress) events.push_back(e);
    auto press = [&](long long at) {
        for (long long f : {at, at + 120, at + 240}) {
            events.push_back({{"frame", f}, {"event", "pointerDown"}, {"x", 730}, {"y", 700}});
            events.push_back({{"frame", f + 2}, {"event", "pointerUp"}});
        }
    };
    press(kFirstPress);
    for (int k = 1; k <= kReplays; ++k) {
        const long long opens = kFirstReopen + (k - 1) * kReplayPeriod - kReplayEarlier;
        events.push_back({{"frame", opens + kFirstJump}, {"event", "pointerDown"}, {"x", 850}, {"y", 480}});
        events.push_back({{"frame", opens + kFirstJump + 4}, {"event", "pointerUp"}});
        if (k < kReplays) press(opens + kFirstPress);
    }
    return events;
}

TEST(MemoryFlat, ReplaysHoldTheSameAndTheLoadingScreenKeepsNothingOfTheLevel) {
    TempFolder temp{"bramble-memory"};
    const fs::path input = temp / "input.json", log = temp / "memory.tsv", alone = temp / "alone.tsv";
    std::ofstream(input) << ReplayInput().dump();
    const std::string common = "--headless --seed 1 --network none --draw-every 4 ";
    RunResult r = Game(common + "--level 1-1 --input '" + input.string() + "' --memory-log '" + log.string() +
                       "' --data-dir '" + (temp / "D").string() + "'");
    ASSERT_EQ(r.code, 0) << r.errors;
    RunResult a = Game(common + "--scene LoadingScene --frames 300 --memory-log '" + alone.string() +
                       "' --data-dir '" + (temp / "A").string() + "'");
    ASSERT_EQ(a.code, 0) << a.errors;

    std::vector<Line> levels, loadings;
    for (const Line& l : ReadLog(log)) (l.scene == kLevelScene ? levels : loadings).push_back(l);
    // The first run, five replays, and a loading screen before each replay.
    ASSERT_EQ(levels.size(), static_cast<size_t>(kReplays + 1));
    ASSERT_EQ(loadings.size(), static_cast<size_t>(kReplays));
    std::vector<Line> own = ReadLog(alone);
    ASSERT_EQ(own.size(), 1u);

    // Each replay is the same run up to a texture or a text of its own (the score it shows, a
    // coin more or less in view): it ends holding what the first replay held, within 5 %.
    const Line& first = levels[1];
    EXPECT_GT(first.textures, 0);
    EXPECT_GT(first.clips, 0);
    auto near = [](long long v, long long of) {
        return static_cast<double>(v) <= static_cast<double>(of) * 1.05 &&
               static_cast<double>(v) >= static_cast<double>(of) * 0.95;
    };
    for (size_t i = 2; i < levels.size(); ++i) {
        SCOPED_TRACE("replay " + std::to_string(i));
        EXPECT_PRED2(near, levels[i].textures, first.textures);
        EXPECT_PRED2(near, levels[i].textureBytes, first.textureBytes);
        EXPECT_PRED2(near, levels[i].texts, first.texts);
        EXPECT_PRED2(near, levels[i].textBytes, first.textBytes);
        EXPECT_PRED2(near, levels[i].sprites, first.sprites);
        EXPECT_EQ(levels[i].clips, first.clips);
    }
    // Between the levels only the loading screen's own pictures and texts are held.
    for (size_t i = 0; i < loadings.size(); ++i) {
        SCOPED_TRACE("loading screen " + std::to_string(i));
        EXPECT_EQ(loadings[i].sprites, own[0].sprites);
        EXPECT_EQ(loadings[i].clips, own[0].clips);
        EXPECT_EQ(loadings[i].texts, own[0].texts);
        EXPECT_EQ(loadings[i].textures, loadings[0].textures);
        EXPECT_EQ(loadings[i].textureBytes, loadings[0].textureBytes);
    }
}

}  // namespace
