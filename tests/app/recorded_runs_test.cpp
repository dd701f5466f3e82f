// The same input and seed give the same run: each scripted run below is played headless and its
// whole report (frames, game time, scenes, the level's position, score and counts, the results)
// must equal the report recorded in tests/fixtures/recorded-runs. The recordings guard engine work
// that must not change what happens in a game, such as a faster frame loop.
//
// A change that is meant to change the game (a level, a rule, a tuning value) changes these
// reports too: play the runs again with BRAMBLE_RECORD_REPORTS=1 set, which writes the
// recordings instead of comparing, and look at the difference before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "tests/app/run_game.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct RecordedRun {
    const char* name;  // the recording's file name, without ".json"
    const char* args;  // besides --headless, --seed, --report and --data-dir; @ is the inputs folder
};

// Levels played to the end, failed and replayed, a level cut short, the menus and the store
// walked through, adverts on and off, and the engine's own demo scene.
const RecordedRun kRuns[] = {
    {"1-1-finish", "--level 1-1 --input @/1-1-finish.json"},
    {"1-1-finish-magnet",
     "--level 1-1 --input @/1-1-finish.json --pref ExperienceLevel=30 --pref luckyBlast=1 --pref magnet1=1"},
    {"1-1-halfway", "--level 1-1 --frames 1000 --input @/1-1-finish.json"},
    {"1-1-finish-next", "--level 1-1 --input @/1-1-finish-next.json"},
    {"1-1-fail-replay", "--level 1-1 --input @/1-1-fail-replay.json"},
    {"1-2-finish", "--level 1-2 --input @/1-2-finish.json"},
    {"1-3-finish", "--level 1-3 --input @/1-3-finish.json"},
    {"1-4-finish", "--level 1-4 --input @/1-4-finish.json"},
    {"menus-to-1-1", "--network none --input @/menus-to-1-1.json"},
    {"store-buy",
     "--network none --frames 2600 --input @/store-buy.json --pref TotalCoins=100000 "
     "--pref ExperienceLevel=30 --pref Fox=1"},
    {"consent-to-an-interstitial", "--network wifi --frames 1400 --input @/consent-to-an-interstitial.json"},
    {"engine-demo", "--scene EngineDemo --frames 120 --input @/engine-demo.json"},
};

void PrintTo(const RecordedRun& run, std::ostream* os) {
    *os << run.name;
}

std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// "@/name.json" in `args` becomes the quoted path of that scripted input.
std::string Expand(std::string args) {
    for (size_t at = args.find("@/"); at != std::string::npos; at = args.find("@/", at)) {
        size_t end = std::min(args.find(' ', at), args.size());
        fs::path inputs = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/inputs";
        std::string path = Quoted(inputs / args.substr(at + 2, end - at - 2));
        args.replace(at, end - at, path);
        at += path.size();
    }
    return args;
}

class RecordedRunTest : public ::testing::TestWithParam<RecordedRun> {
  protected:
    TempFolder temp{"bramble-recorded"};
};

TEST_P(RecordedRunTest, PlaysAsRecorded) {
    const RecordedRun& run = GetParam();
    fs::path report = temp / "r.json";
    RunResult r = Game("--headless --seed 5 " + Expand(run.args) + " --report " + Quoted(report) +
                       " --data-dir " + Quoted(temp / "D"));
    ASSERT_EQ(r.code, 0) << r.errors;
    nlohmann::json played = nlohmann::json::parse(std::ifstream(report));
    // The drawing figures (draw calls, culled pieces, overdraw) follow the renderer, not the game.
    played.erase("draw");

    fs::path recording =
        fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/recorded-runs" / (std::string(run.name) + ".json");
    if (const char* record = std::getenv("BRAMBLE_RECORD_REPORTS"); record && std::string(record) == "1") {
        std::ofstream(recording) << played.dump(2) << '\n';
        GTEST_SKIP() << "recorded " << recording.filename();
    }
    std::ifstream in(recording);
    ASSERT_TRUE(in) << "no recording " << recording;
    nlohmann::json expected = nlohmann::json::parse(in);
    // The patch that turns the recording into this run names every field that differs.
    EXPECT_EQ(played, expected) << nlohmann::json::diff(expected, played).dump(2);
}

INSTANTIATE_TEST_SUITE_P(Runs, RecordedRunTest, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<RecordedRun>& param) {
                             std::string n = param.param.name;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

}  // namespace
