// A finished run's result is on disk while its results are on screen: the game is run headless
// to the results of level 1-1 and ended there (a quit, SIGTERM, SIGKILL), then started again on
// the same data folder, where the level selection shows the stars and level 2 open and the save
// file holds the stars and the honey pots.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/state/my_stage_data.h"
#include "tests/app/run_game.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kInputs = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/inputs";

std::string Q(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Frames of level 1-1's scripted finish: the results open at about 1940; at 2000 the experience
// bar fills, at 2700 the three stars and the banner are shown.
constexpr long long kBarFills = 2000, kStarsShown = 2700;

// Runs the game headless on level 1-1 with the scripted finish and ends it with `signal` once it
// has played `frame` frames (it is told to play many more). The frames are counted on the game's
// own per-frame log, written into a pipe: the game is at least that far when the signal comes.
// True if the game was ended by the signal.
bool PlayAndEnd(const fs::path& data, long long frame, int signal, const fs::path& output) {
    int frames[2];
    if (::pipe(frames) != 0) return false;
    const std::string fpsLog = "/dev/fd/" + std::to_string(frames[1]);
    const std::string input = (kInputs / "1-1-finish.json").string();
    std::vector<std::string> args = {BRAMBLE_EXE,  "--headless",  "--level",   "1-1",      "--input",
                                     input,        "--seed",      "5",         "--frames", "200000",
                                     "--data-dir", data.string(), "--fps-log", fpsLog};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(frames[0]);
        int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(frames[1]);
    if (child < 0) {
        ::close(frames[0]);
        return false;
    }
    // The header, then one line per frame that starts with the frame's number.
    FILE* lines = ::fdopen(frames[0], "r");
    char line[512];
    long long seen = -1;
    bool header = true;
    while (seen < frame && std::fgets(line, sizeof line, lines)) {
        if (header) {
            header = false;
            continue;
        }
        seen = std::atoll(line);
    }
    ::kill(child, signal);
    std::fclose(lines);
    int status = 0;
    ::waitpid(child, &status, 0);
    return seen >= frame && WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

// The events of the scripted finish and a quit (as the window's close button gives) at `frame`.
void FinishAndQuitAt(long long frame, const fs::path& to) {
    nlohmann::json events = nlohmann::json::parse(std::ifstream(kInputs / "1-1-finish.json"));
    events.push_back({{"frame", frame}, {"event", "quit"}});
    std::ofstream(to) << events.dump();
}

// The next start on `data`: the main menu (a new player's consent answered), Play, Hills; what
// the level selection shows.
nlohmann::json LevelSelectionOnTheNextStart(const fs::path& data, const fs::path& dir) {
    const fs::path input = dir / "to-the-levels.json", report = dir / "levels.json";
    nlohmann::json walk = nlohmann::json::parse(std::ifstream(kInputs / "menus-to-1-1.json"));
    nlohmann::json events = nlohmann::json::array();
    for (size_t i : {0u, 1u, 2u, 3u}) events.push_back(walk[i]);  // consent, then Play
    events.push_back({{"frame", 560}, {"event", "pointerDown"}, {"x", 550}, {"y", 470}});  // Hills
    events.push_back({{"frame", 562}, {"event", "pointerUp"}});
    std::ofstream(input) << events.dump();
    RunResult r = Game("--headless --network none --frames 1100 --input " + Q(input) + " --report " +
                       Q(report) + " --data-dir " + Q(data));
    EXPECT_EQ(r.code, 0) << r.errors;
    nlohmann::json j = nlohmann::json::parse(std::ifstream(report));
    EXPECT_EQ(j["scene"], "3. Vizar Ezev Level Scene Selection Scene");
    const nlohmann::json& visits = j["sections"]["levelSelection"];
    return visits.is_array() && !visits.empty() ? visits.back() : nlohmann::json::object();
}

std::vector<game::MyStageData> SaveFile(const fs::path& data) {
    std::ifstream in(data / "BrambleDashSaveData.dat", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto decoded = game::DecodeStageData(bytes);
    return decoded.Ok() ? decoded.Value() : std::vector<game::MyStageData>{};
}

TEST(ResultsKept, AQuitSigtermOrSigkillAtTheResultsKeepsTheStarsThePotsAndTheOpenedLevel) {
    struct Case {
        const char* how;
        long long frame;
        int signal;  // 0: the game's own quit
    };
    const Case cases[] = {{"a quit while the bar fills", kBarFills, 0},
                          {"a quit with the stars shown", kStarsShown, 0},
                          {"SIGTERM while the bar fills", kBarFills, SIGTERM},
                          {"SIGTERM with the stars shown", kStarsShown, SIGTERM},
                          {"SIGKILL while the bar fills", kBarFills, SIGKILL},
                          {"SIGKILL with the stars shown", kStarsShown, SIGKILL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TempFolder temp{"bramble-kept"};
        const fs::path data = temp / "D";
        if (c.signal == 0) {
            FinishAndQuitAt(c.frame, temp / "quit.json");
            const fs::path report = temp / "r.json";
            RunResult r = Game("--headless --level 1-1 --seed 5 --input " + Q(temp / "quit.json") +
                               " --report " + Q(report) + " --data-dir " + Q(data));
            ASSERT_EQ(r.code, 0) << r.errors;
            nlohmann::json j = nlohmann::json::parse(std::ifstream(report));
            EXPECT_EQ(j["frames"], c.frame + 1);  // the frame the quit came in is the last one played
            // It quit at the results, before any button was pressed.
            const nlohmann::json& level = j["sections"]["level"];
            EXPECT_EQ(level["completionPopUp"], true) << level.dump();
            EXPECT_FALSE(level["results"].contains("buttonPressed"));
        } else {
            ASSERT_TRUE(PlayAndEnd(data, c.frame, c.signal, temp / "out.txt"));
        }

        const nlohmann::json levels = LevelSelectionOnTheNextStart(data, temp.folder);
        ASSERT_TRUE(levels.contains("open")) << levels.dump();
        EXPECT_EQ(levels["stage"], "Hills");
        EXPECT_EQ(levels["open"][1], true) << "level 2 is open: " << levels.dump();
        EXPECT_EQ(levels["decorated"][0], true) << levels.dump();
        EXPECT_EQ(levels["total"], "3");
        const auto stages = SaveFile(data);
        ASSERT_EQ(stages.size(), 2u);
        EXPECT_EQ(stages[0].numberOfStarsObtainedInEachLevel[0], 3);
        EXPECT_EQ(stages[0].numberOfStars, 3);
        EXPECT_TRUE(stages[0].isYellowHoneyPotsFoundInEachLevel[0]);
        EXPECT_TRUE(stages[0].isBlueHoneyPotsFoundInEachLevel[0]);
        EXPECT_TRUE(stages[0].isRedHoneyPotsFoundInEachLevel[0]);
    }
}

}  // namespace
