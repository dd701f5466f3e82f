// What a player has seen is never lost, and no file makes the game crash: a store held across the
// quit keeps the run's coins for the next start; every bad input file ends the run with one clear
// line and exit code 1 (or plays on with a sound value); a normal quit exits 0 with its picture;
// the log stays bounded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "tests/app/run_game.h"
#include "tests/support/held_database.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kInputs = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/inputs";

// Game hands its arguments to a shell through std::system, so each path goes in single quotes to
// keep spaces and other shell characters literal. The path itself must hold no single quote, which
// would end the quoting early.
std::string Q(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Reads the bytes unchanged, so the size of the result is the size of the file. A file that can't
// be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// The lines of `text` that are not [info] lines.
std::vector<std::string> Complaints(const std::string& text) {
    // Only a tag at the very start of a line counts, so an empty line or the second line of a
    // wrapped message is a complaint too.
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("[info] ", 0) != 0) out.push_back(line);
    return out;
}

/// The preference store of data folder `data`, opened the way the game opens it.
struct StoreOf {
    // An ASSERT can't be used in a constructor, so a failed open is recorded as a test failure and
    // the object is still made.
    explicit StoreOf(const fs::path& data) { EXPECT_TRUE(store.Open(engine::PreferenceStore::PathIn(data))); }
    engine::PreferenceStore store;
};

// The helpers are public because the lambdas in BadFile reach them through a plain RobustRunTest&,
// which protected access would refuse.
class RobustRunTest : public ::testing::Test {
  public:
    /// A content folder that is the game's own but for `relative`, which holds `text`: every other
    /// entry is a link to the real one.
    fs::path ContentWith(const std::string& relative, const std::string& text) {
        // `relative` must name a file exactly one folder deep, as "maps/stage1-level1.json" does.
        // The first loop links everything at the top but "maps", the second everything in maps but
        // the changed file. With no folder the second loop would make the same links again and
        // throw; deeper down, the entries between would be left out.
        const fs::path real = fs::path(BRAMBLE_SOURCE_DIR) / "content";
        // The counter gives each call a fresh folder (content-0, content-1), since create_symlink
        // throws when the name is already there.
        const fs::path content = dir / ("content-" + std::to_string(contents++));
        fs::path changed = fs::path(relative);
        fs::create_directories(content / changed.parent_path());
        for (const auto& entry : fs::directory_iterator(real))
            if (entry.path().filename() != *changed.begin())
                fs::create_symlink(entry.path(), content / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(real / changed.parent_path()))
            if (entry.path().filename() != changed.filename())
                fs::create_symlink(entry.path(), content / changed.parent_path() / entry.path().filename());
        // The changed file must not have been linked above: opening a link for writing would empty
        // the real file in the source tree. The temporary stream closes at the end of the
        // statement, so the text is written before the game starts.
        std::ofstream(content / changed, std::ios::binary) << text;
        return content;
    }
    fs::path Write(const std::string& name, const std::string& text) {
        // A second call with the same name replaces the earlier text.
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }

    // Must stay declared before `dir`, which is initialised from it; members are set up in the
    // order they are declared.
    TempFolder temp{"bramble-robust"};
    fs::path dir = temp.folder;
    int contents = 0;
};

TEST_F(RobustRunTest, AStoreHeldAcrossTheQuitAndReleasedAfterKeepsTheRunsCoinsAtTheNextStart) {
    const fs::path data = dir / "D", report = dir / "r.json";
    ASSERT_EQ(Game("--headless --frames 1 --data-dir " + Q(data)).code, 0);  // a store to hold
    HeldDatabase other;
    // BEGIN IMMEDIATE takes SQLite's write lock, so the run below can't commit to the store at any
    // moment, its quit included.
    ASSERT_TRUE(other.Hold(engine::PreferenceStore::PathIn(data), "BEGIN IMMEDIATE"));

    RunResult r = Game("--headless --level 1-1 --input " + Q(kInputs / "1-1-finish.json") + " --report " +
                       Q(report) + " --data-dir " + Q(data));
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_EQ(r.errors.find("are lost"), std::string::npos) << r.errors;
    // The expected balance is taken from the run's own report, so the test holds no fixed number
    // of coins. It must be above zero, or the comparison at the end would prove little.
    const int coins =
        nlohmann::json::parse(std::ifstream(report))["sections"]["level"]["results"]["totalCoins"];
    ASSERT_GT(coins, 0);
    // The release comes before the next start, which has to be able to write the kept values into
    // the store.
    other.Release();

    // One frame without a level earns nothing, so the coins found afterwards can only be those of
    // the held run.
    r = Game("--headless --frames 1 --data-dir " + Q(data));
    ASSERT_EQ(r.code, 0) << r.errors;
    StoreOf next(data);
    EXPECT_EQ(next.store.GetInt("TotalCoins"), coins);
    EXPECT_GT(next.store.GetFloat("Experience"), 0.0f);
}

// One row of the table below. When `said` is null, `check` must be set: the loop calls it without
// asking, and an empty std::function throws.
struct BadFile {
    const char* what;
    // Writes the files of the case into the test's folder and gives the command line's options.
    std::function<std::string(RobustRunTest&)> options;
    const char* said;  // a part of the one line it says; nullptr: it plays on without complaint
    // For a run that plays on: what it must have left in the store of data folder "D".
    std::function<void(engine::PreferenceStore&)> check = nullptr;
};

TEST_F(RobustRunTest, EveryBadInputFileEndsTheRunWithOneClearLineOrASoundValue) {
    // `start` is pasted into the JSON unescaped, so it must hold no quotes or backslashes. The
    // inner lambda keeps only the pointer, which is enough for string literals.
    const auto recordingStartingAt = [](const char* start) {
        return [start](RobustRunTest& t) {
            return "--input " +
                   Q(t.Write("rec.json", std::string(R"({"seed": 1, "start": ")") + start +
                                             R"(", "events": [{"frame": 3, "event": "pointerDown"}]})"));
        };
    };
    // The brackets balance, so depth is the only thing to refuse. With 256 levels allowed, the
    // 257th bracket is the first one too many, hence column 257 in the expected messages.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const std::string map = ReadAll(fs::path(BRAMBLE_SOURCE_DIR) / "content/maps/stage1-level1.json");
    const std::string finish = " --level 1-1 --input " + Q(kInputs / "1-1-finish.json");
    const std::string fail = " --level 1-1 --input " + Q(kInputs / "1-1-fail-replay.json");
    // In the cases that play on, values must stop at INT_MAX instead of wrapping to negative. A
    // balance of 2147483600 is 47 below it, so the finished run has to earn at least 47 coins to
    // reach the top.
    const BadFile cases[] = {
        {"a recording that starts on a stage the game does not have", recordingStartingAt("level 3-1"),
         "\"start\" names level \"3-1\", which the game does not have"},
        {"a recording that starts on a level that is no number", recordingStartingAt("level x-1"),
         "\"start\" names level \"x-1\""},
        {"a recording that starts nowhere", recordingStartingAt("somewhere"), "\"start\" must be"},
        {"a number too large for a double in an input file",
         [](RobustRunTest& t) {
             // The message must point at the number's first character: the 1 of 1e999 is the 44th
             // character of this line.
             return "--input " +
                    Q(t.Write("big.json", R"([{"frame": 1, "event": "pointerDown", "x": 1e999, "y": 5}])"));
         },
         "big.json:1:44: number overflow parsing '1e999'"},
        {"a number too large for a double in a map",
         [&](RobustRunTest& t) {
             // The new member takes the place of the map's opening brace and the rest of the map
             // follows unchanged. The minus sign is then the 9th character, as the expected
             // message says.
             return "--level 1-1 --content-dir " +
                    Q(t.ContentWith("maps/stage1-level1.json",
                                    "{\"big\": -1e999," + map.substr(map.find('{') + 1)));
         },
         "stage1-level1.json:1:9: number overflow parsing '-1e999'"},
        {"an input file nested 200,000 deep",
         [&](RobustRunTest& t) { return "--input " + Q(t.Write("deep.json", deep)); },
         "deep.json:1:257: nested more than 256 deep"},
        {"a map nested 200,000 deep",
         [&](RobustRunTest& t) {
             return "--level 1-1 --content-dir " + Q(t.ContentWith("maps/stage1-level1.json", deep));
         },
         "stage1-level1.json:1:257: nested more than 256 deep"},
        {"an input file without end", [](RobustRunTest&) { return std::string("--input /dev/zero"); },
         "/dev/zero: larger than 64 MB, not read"},
        {"an input file that is a folder", [](RobustRunTest& t) { return "--input " + Q(t.dir); },
         "is a folder, not a file"},
        {"a coin balance at the top of int",
         [&](RobustRunTest&) { return "--pref TotalCoins=2147483600" + finish; }, nullptr,
         [](engine::PreferenceStore& s) { EXPECT_EQ(s.GetInt("TotalCoins"), INT_MAX); }},
        {"a coin balance at the top of int, the run failed",
         [&](RobustRunTest&) { return "--pref TotalCoins=2147483647" + fail; }, nullptr,
         [](engine::PreferenceStore& s) { EXPECT_EQ(s.GetInt("TotalCoins"), INT_MAX); }},
        {"an experience level at the top of int with a full bar",
         [&](RobustRunTest&) { return "--pref ExperienceLevel=2147483647 --pref Experience=0.9" + finish; },
         nullptr, [](engine::PreferenceStore& s) { EXPECT_EQ(s.GetInt("ExperienceLevel"), INT_MAX); }},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path data = dir / "D";
        // Each case starts on an empty data folder, or the preferences and store of the case
        // before would leak into it.
        fs::remove_all(data);
        RunResult r = Game("--headless --network none --data-dir " + Q(data) + " " + c.options(*this));
        // These are the words the sanitizers print. The undefined behaviour sanitizer by default
        // reports and carries on, so the exit code alone would not show it.
        EXPECT_EQ(r.errors.find("runtime error"), std::string::npos) << r.errors;
        EXPECT_EQ(r.errors.find("Sanitizer"), std::string::npos) << r.errors;
        const std::vector<std::string> lines = Complaints(r.errors);
        if (!c.said) {
            EXPECT_EQ(r.code, 0) << r.errors;
            EXPECT_TRUE(lines.empty()) << r.errors;
            StoreOf after(data);
            c.check(after.store);
            continue;
        }
        EXPECT_EQ(r.code, 1) << r.errors;
        // Checked by hand and not with ASSERT, so that lines[0] is never read from an empty list
        // and the remaining cases still run.
        if (lines.size() != 1u) {
            ADD_FAILURE() << "not one line: " << r.errors;
            continue;
        }
        EXPECT_EQ(lines[0].rfind("[error] ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
    }
}

TEST_F(RobustRunTest, ANormalQuitExitsZeroAndWritesTheLastFrame) {
    struct Quit {
        const char* what;
        const char* events;
        // A quit in frame 30 gives 31, because frames count from 0 and the one with the quit is
        // still played. A negative value leaves the exact count unchecked.
        long long lastFrame;  // the frames the report counts
    };
    const Quit quits[] = {
        {"a quit event", R"([{"frame": 30, "event": "quit"}])", 31},
        {"the quit popup's Yes",
         R"([{"frame": 60, "event": "keyDown", "key": "escape"}, {"frame": 62, "event": "keyUp", "key": "escape"},
             {"frame": 120, "event": "pointerDown", "x": 719, "y": 549}, {"frame": 122, "event": "pointerUp"}])",
         -1},
    };
    for (const Quit& q : quits) {
        SCOPED_TRACE(q.what);
        const fs::path shot = dir / "shot.png", report = dir / "r.json";
        // Both cases write to the same path, so a picture left by the first would let the second
        // pass without writing one.
        fs::remove(shot);
        RunResult r = Game("--headless --network none --pref Consent=1 --pref ConsentSet=0 --data-dir " +
                           Q(dir / "D") + " --input " + Q(Write("quit.json", q.events)) + " --screenshot " +
                           Q(shot) + " --report " + Q(report));
        EXPECT_EQ(r.code, 0) << r.errors;
        EXPECT_TRUE(Complaints(r.errors).empty()) << r.errors;
        // file_size throws on a missing file, so existence is asked first.
        EXPECT_TRUE(fs::exists(shot) && fs::file_size(shot) > 10000u);
        const nlohmann::json j = nlohmann::json::parse(std::ifstream(report));
        if (q.lastFrame > 0) {
            EXPECT_EQ(j["frames"], q.lastFrame);
        }
        // It ended by the quit, not by running out of frames or progress.
        EXPECT_LT(j["frames"].get<long long>(), 600);
    }
}

TEST_F(RobustRunTest, ALogFileGrownLargeIsCutToItsLastLinesAtTheStart) {
    const fs::path data = dir / "D", log = data / "bramble-dash.log";
    fs::create_directories(data);
    {
        // The block closes the stream, so all the lines are in the file before the game opens it.
        std::ofstream out(log);
        for (int i = 0; i < 40000; ++i) out << "[info] an old line " << i << "\n";  // about 1 MB
    }
    RunResult r = Game("--headless --frames 2 --data-dir " + Q(data));
    ASSERT_EQ(r.code, 0) << r.errors;
    const std::string text = ReadAll(log);
    // The 4096 bytes on top leave room for the line about the dropped ones and for what this short
    // run logs itself.
    EXPECT_LE(text.size(), engine::Log::kKeptFileBytes + 4096);
    EXPECT_EQ(text.rfind("[info] (older lines of the log dropped", 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find("an old line 39999\n"), std::string::npos) << "the newest old lines stay";
    EXPECT_EQ(text.find("an old line 0\n"), std::string::npos);
    EXPECT_NE(text.find("Scene \"1. Main Menu Scene\" opened"), std::string::npos) << "and this run's";
    // Whole lines only.
    const std::string second = text.substr(text.find('\n') + 1, 20);
    EXPECT_EQ(second.rfind("[info] an old line ", 0), 0u) << second;
}

}  // namespace
