// The level checker and replays, run as CI runs them: the checker on the real levels 1-1 and 1-2,
// on a level with a gap no jump crosses and on one whose gap a jump just crosses; a recorded run replayed
// twice; a recording refused on a changed level; the checker's best input played by --autoplay and as an
// --input file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <sys/wait.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/run_game.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Output {
    int code = -1;
    std::string out, err;
};

std::string Q(const fs::path& p) {
    return "'" + p.string() + "'";
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the game with `args`, keeping what it prints; `env` goes before the command.
Output Play(const std::string& args, const fs::path& folder, const std::string& env = "") {
    fs::path out = folder / "stdout.txt", err = folder / "stderr.txt";
    std::string cmd = env + " '" + BRAMBLE_EXE + "' " + args + " >" + Q(out) + " 2>" + Q(err);
    int status = std::system(cmd.c_str());
    Output o;
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = ReadText(out);
    o.err = ReadText(err);
    return o;
}

// The line the checker printed for `level`, or "".
std::string LineOf(const std::string& out, const std::string& level) {
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(level + ": ", 0) == 0) return line;
    return "";
}

nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

const fs::path kSource = BRAMBLE_SOURCE_DIR;

class LevelCheckTest : public ::testing::Test {
  protected:
    TempFolder temp{"bramble-check-test"};
    fs::path dir = temp.folder;
};

TEST_F(LevelCheckTest, TheFirstTwoLevelsGiveThreeStarsAndEveryHoneyPotAndTheBestInputsReplayAsInput) {
    fs::path best = dir / "best";
    // Windows off: their measure has a test of its own below; this one is about the search.
    Output o = Play("--check-levels 1-1 1-2 --best-inputs " + Q(best), dir, "BRAMBLE_CHECK_WINDOWS=0");
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    for (const char* level : {"1-1", "1-2"}) {
        SCOPED_TRACE(level);
        std::string line = LineOf(o.out, level);
        ASSERT_NE(line, "") << o.out;
        EXPECT_NE(line.find(": finishable;"), std::string::npos) << line;
        EXPECT_NE(line.find("three stars reachable"), std::string::npos) << line;
        EXPECT_NE(line.find("honey pots 3 of 3, all reachable"), std::string::npos) << line;
        int score = 0, one = 0, two = 0, three = 0, stars = 0;
        ASSERT_EQ(std::sscanf(line.c_str() + line.find("best score"),
                              "best score %d (stars above %d / %d / %d: %d stars", &score, &one, &two, &three,
                              &stars),
                  5)
            << line;

        // The best input for score, played as a player's --input file from a fresh start: the game's
        // own results give that score, its stars and all three pots, against the thresholds printed.
        fs::path input = best / (std::string(level) + "-score.json");
        ASSERT_TRUE(fs::exists(input));
        fs::path report = dir / (std::string(level) + "-report.json");
        Output replay = Play("--headless --input " + Q(input) + " --report " + Q(report) + " --data-dir " +
                                 Q(dir / (std::string(level) + "-data")),
                             dir);
        ASSERT_EQ(replay.code, 0) << replay.err;
        nlohmann::json r = ReadJson(report);
        const nlohmann::json& results = r["sections"]["level"]["results"];
        EXPECT_EQ(r["sections"]["level"]["level"], level);
        EXPECT_EQ(results["score"], score);
        EXPECT_EQ(results["starsAwarded"], 3);
        EXPECT_EQ(results["potsFound"], 3);
        int reference = results["referenceScore"];
        EXPECT_EQ(one, reference / 3);
        EXPECT_EQ(two, reference / 2);
        EXPECT_EQ(three, reference);
        // The recording names its level's map and the seed it was found with.
        nlohmann::json rec = ReadJson(input);
        EXPECT_EQ(rec["start"], "level " + std::string(level));
        EXPECT_EQ(rec["seed"], 12345);
        EXPECT_EQ(rec["levels"][level].get<std::string>().size(), 16u);
        EXPECT_TRUE(fs::exists(best / (std::string(level) + "-pots.json")));
    }
}

TEST_F(LevelCheckTest, AGapNoJumpCrossesIsNotFinishableAndTheCheckerExitsNonZero) {
    fs::path content = dir / "content";
    fs::copy(kSource / "content", content, fs::copy_options::recursive);
    // Level 1-2's map becomes a short level whose ground stops for eighteen tiles.
    fs::copy_file(kSource / "tests/fixtures/maps/gap-level.json", content / "maps/stage1-level2.json",
                  fs::copy_options::overwrite_existing);
    Output o = Play("--check-levels 1-2 --content-dir " + Q(content), dir);
    EXPECT_EQ(o.code, 1) << o.out << o.err;
    std::string line = LineOf(o.out, "1-2");
    EXPECT_NE(line.find("1-2: NOT finishable"), std::string::npos) << o.out;
    EXPECT_NE(line.find("fell or ran out of the level"), std::string::npos) << line;
    EXPECT_NE(o.out.find("1 cannot be finished"), std::string::npos) << o.out;
}

TEST_F(LevelCheckTest, TheNarrowestWindowOfTheRunAPlayerNeedsIsMeasuredTouchByTouch) {
    Output o = Play("--check-levels 1-2 --best-inputs " + Q(dir / "best"), dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    std::string line = LineOf(o.out, "1-2");
    auto at = line.find("narrowest window ");
    ASSERT_NE(at, std::string::npos) << line;
    int frames = 0, ms = 0, touch = 0, earlier = 0, later = 0, shorter = 0, longer = 0;
    char kind[16] = {};
    long long press = 0;
    ASSERT_EQ(
        std::sscanf(line.c_str() + at,
                    "narrowest window %d frames (%d ms), the %15s of touch %d at frame %lld (press -%d/+%d, "
                    "hold -%d/+%d)",
                    &frames, &ms, kind, &touch, &press, &earlier, &later, &shorter, &longer),
        9)
        << line;
    // The window is the frames the press (or the hold's end) may take, its own frame included.
    std::string what = kind;
    EXPECT_TRUE(what == "press" || what == "hold") << line;
    EXPECT_EQ(frames, what == "press" ? earlier + later + 1 : shorter + longer + 1) << line;
    EXPECT_GE(frames, 1);
    EXPECT_EQ(ms, (frames * 1000 + 30) / 60) << line;

    // The needed run's recording keeps every touch's window; the line names the narrowest of them.
    nlohmann::json checker = ReadJson(dir / "best/1-2-needed.json")["checker"];
    const nlohmann::json& windows = checker["windows"];
    ASSERT_GE(touch, 1);
    ASSERT_LE(static_cast<size_t>(touch), windows.size());
    int cap = checker["windowCap"], narrowest = 2 * cap + 1;
    for (const auto& w : windows) {
        for (const char* side : {"earlier", "later", "shorter", "longer"}) {
            EXPECT_GE(w[side].get<int>(), 0);
            EXPECT_LE(w[side].get<int>(), cap);
        }
        EXPECT_LT(w["press"].get<long long>(), w["release"].get<long long>());
        narrowest = std::min({narrowest, w["earlier"].get<int>() + w["later"].get<int>() + 1,
                              w["shorter"].get<int>() + w["longer"].get<int>() + 1});
    }
    EXPECT_EQ(frames, narrowest);
    const nlohmann::json& named = windows[static_cast<size_t>(touch - 1)];
    EXPECT_EQ(named["press"], press);
    EXPECT_EQ(named["earlier"], earlier);
    EXPECT_EQ(named["longer"], longer);

    // The window's edge is real: the touch moved to its edge still gives three stars and three pots
    // when played from the start; one frame beyond it does not.
    nlohmann::json rec = ReadJson(dir / "best/1-2-needed.json");
    auto playMoved = [&](int pressBy, int releaseBy, const std::string& name) {
        nlohmann::json moved = rec;
        for (size_t i = 0; i + 1 < moved["events"].size(); ++i)
            if (moved["events"][i]["event"] == "pointerDown" && moved["events"][i]["frame"] == press) {
                moved["events"][i]["frame"] = press + pressBy;
                moved["events"][i + 1]["frame"] =
                    moved["events"][i + 1]["frame"].get<long long>() + releaseBy;
            }
        std::ofstream(dir / (name + ".json")) << moved.dump();
        Output r = Play("--headless --input " + Q(dir / (name + ".json")) + " --report " +
                            Q(dir / (name + "-report.json")) + " --data-dir " + Q(dir / name),
                        dir);
        EXPECT_EQ(r.code, 0) << r.err;
        const nlohmann::json level = ReadJson(dir / (name + "-report.json"))["sections"]["level"];
        return level.value("outcome", "") == "finished" && level["results"].value("starsAwarded", 0) == 3 &&
               level["results"].value("potsFound", 0) == 3;
    };
    // The needed run finishes with three stars and every pot from the start, and each of its
    // touches is needed: without any one of them the run loses that.
    int needed = 0, of = 0;
    auto on = line.find(", on the ");
    ASSERT_NE(on, std::string::npos) << line;
    ASSERT_EQ(std::sscanf(line.c_str() + on, ", on the %d touches a player needs (of %d)", &needed, &of), 2)
        << line;
    EXPECT_EQ(static_cast<size_t>(needed), windows.size());
    EXPECT_LE(needed, of);
    EXPECT_TRUE(playMoved(0, 0, "needed"));
    for (size_t k = 0; k < windows.size(); ++k) {
        SCOPED_TRACE("without touch " + std::to_string(k + 1));
        nlohmann::json without = rec;
        nlohmann::json& events = without["events"];
        for (size_t i = 0; i + 1 < events.size(); ++i)
            if (events[i]["event"] == "pointerDown" && events[i]["frame"] == windows[k]["press"]) {
                events.erase(events.begin() + static_cast<long>(i),
                             events.begin() + static_cast<long>(i) + 2);
                break;
            }
        ASSERT_EQ(events.size() + 2, rec["events"].size());
        std::string name = "without-" + std::to_string(k + 1);
        std::ofstream(dir / (name + ".json")) << without.dump();
        Output r = Play("--headless --input " + Q(dir / (name + ".json")) + " --report " +
                            Q(dir / (name + "-report.json")) + " --data-dir " + Q(dir / name),
                        dir);
        const nlohmann::json level = ReadJson(dir / (name + "-report.json"))["sections"]["level"];
        bool kept = level.value("outcome", "") == "finished" &&
                    level["results"].value("starsAwarded", 0) == 3 &&
                    level["results"].value("potsFound", 0) == 3;
        EXPECT_FALSE(kept);
    }

    // (A window that stops at a neighbouring touch has no edge of its own to try.)
    size_t which = static_cast<size_t>(touch - 1);
    long long release = named["release"];
    long long nextPress =
        which + 1 < windows.size() ? windows[which + 1]["press"].get<long long>() : 1LL << 40;
    long long prevRelease = which > 0 ? windows[which - 1]["release"].get<long long>() : 0;
    if (what == "press" && later < cap && release + later + 1 < nextPress) {
        EXPECT_TRUE(playMoved(later, later, "edge"));
        EXPECT_FALSE(playMoved(later + 1, later + 1, "beyond"));
    } else if (what == "press" && earlier < cap && press - earlier - 1 > prevRelease) {
        EXPECT_TRUE(playMoved(-earlier, -earlier, "edge"));
        EXPECT_FALSE(playMoved(-earlier - 1, -earlier - 1, "beyond"));
    } else if (what == "hold" && longer < cap && release + longer + 1 < nextPress) {
        EXPECT_TRUE(playMoved(0, longer, "edge"));
        EXPECT_FALSE(playMoved(0, longer + 1, "beyond"));
    }
}

TEST_F(LevelCheckTest, AJumpAtTheEdgeOfReachHasANarrowerWindowThanAShortGap) {
    // The gap level with its gap cut to `tiles` tiles: one jump crosses it, and its take-off is
    // the only touch the run needs.
    auto check = [&](int tiles, int& frames, std::string& kind) {
        SCOPED_TRACE(std::to_string(tiles) + " tiles");
        fs::path content = dir / ("content-" + std::to_string(tiles));
        fs::copy(kSource / "content", content, fs::copy_options::recursive);
        nlohmann::json map = ReadJson(kSource / "tests/fixtures/maps/gap-level.json");
        for (auto& layer : map["layers"])
            if (layer["name"] == "Ground") {
                int width = map["width"];
                nlohmann::json& data = layer["data"];
                for (int row = 0; row < map["height"].get<int>(); ++row)
                    for (int col = 18 + tiles; col < 36; ++col)
                        data[static_cast<size_t>(row * width + col)] =
                            data[static_cast<size_t>(row * width + 5)];
            }
        std::ofstream(content / "maps/stage1-level2.json") << map.dump();
        Output o = Play("--check-levels 1-2 --content-dir " + Q(content), dir);
        ASSERT_EQ(o.code, 0) << o.out << o.err;
        std::string line = LineOf(o.out, "1-2");
        auto at = line.find("narrowest window ");
        ASSERT_NE(at, std::string::npos) << line;
        char name[16] = {};
        int touch = 0, needed = 0, of = 0;
        ASSERT_EQ(std::sscanf(line.c_str() + at, "narrowest window %d frames (%*d ms), the %15s of touch %d",
                              &frames, name, &touch),
                  3)
            << line;
        kind = name;
        auto on = line.find(", on the ");
        ASSERT_NE(on, std::string::npos) << line;
        ASSERT_EQ(std::sscanf(line.c_str() + on, ", on the %d touches a player needs (of %d)", &needed, &of),
                  2);
        EXPECT_EQ(needed, 1) << line;
        EXPECT_EQ(touch, 1) << line;
    };
    int tight = 0, wide = 0;
    std::string tightKind, wideKind;
    // Eight tiles are about as far as a held jump carries (nine are not crossed); three, a hop.
    check(8, tight, tightKind);
    check(3, wide, wideKind);
    // At the edge of its reach the take-off must be timed: its press has the narrow window.
    EXPECT_EQ(tightKind, "press");
    EXPECT_LT(tight, wide);
    EXPECT_GE(wide, 2 * tight);
}

TEST_F(LevelCheckTest, ARecordedRunReplaysFrameForFrameAndAChangedLevelIsRefused) {
    fs::path rec = dir / "rec.json";
    fs::path fixture = kSource / "tests/fixtures/inputs/1-1-finish.json";
    Output first = Play("--headless --level 1-1 --seed 9 --input " + Q(fixture) + " --record " + Q(rec) +
                            " --report " + Q(dir / "a.json") + " --data-dir " + Q(dir / "A"),
                        dir);
    ASSERT_EQ(first.code, 0) << first.err;
    nlohmann::json recording = ReadJson(rec);
    ASSERT_TRUE(recording.is_object());
    EXPECT_EQ(recording["seed"], 9);
    EXPECT_EQ(recording["start"], "level 1-1");
    // Every event of the scripted run, as applied, in the --input form.
    nlohmann::json scripted = ReadJson(fixture);
    ASSERT_EQ(recording["events"].size(), scripted.size());
    for (size_t i = 0; i < scripted.size(); ++i) {
        EXPECT_EQ(recording["events"][i]["frame"], scripted[i]["frame"]);
        EXPECT_EQ(recording["events"][i]["event"], scripted[i]["event"]);
    }

    // Replayed twice from fresh folders, with the seed and the level the recording names: the whole
    // reports are the same, and the same as the recorded run's.
    for (const char* name : {"b", "c"}) {
        Output again = Play("--headless --input " + Q(rec) + " --report " +
                                Q(dir / (std::string(name) + ".json")) + " --data-dir " + Q(dir / name),
                            dir);
        ASSERT_EQ(again.code, 0) << again.err;
    }
    nlohmann::json a = ReadJson(dir / "a.json"), b = ReadJson(dir / "b.json"), c = ReadJson(dir / "c.json");
    EXPECT_EQ(b, c);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b["sections"]["level"]["outcome"], "finished");

    // Other content (a sound) changed: the replay warns and plays on; the level's map changed (a
    // coin moved): the replay is refused.
    fs::path content = dir / "content";
    fs::copy(kSource / "content", content, fs::copy_options::recursive);
    fs::path sound = *fs::directory_iterator(content / "sounds");
    std::ofstream(sound, std::ios::app) << '\0';
    Output warned = Play("--headless --content-dir " + Q(content) + " --input " + Q(rec) + " --report " +
                             Q(dir / "d.json") + " --data-dir " + Q(dir / "D"),
                         dir);
    EXPECT_EQ(warned.code, 0) << warned.err;
    EXPECT_NE(warned.err.find("recorded on other content"), std::string::npos) << warned.err;
    EXPECT_EQ(ReadJson(dir / "d.json")["sections"]["level"]["score"], b["sections"]["level"]["score"]);

    nlohmann::json map = ReadJson(content / "maps/stage1-level1.json");
    for (auto& layer : map["layers"])
        if (layer.contains("objects") && !layer["objects"].empty()) {
            layer["objects"][0]["x"] = layer["objects"][0]["x"].get<double>() + 40;
            break;
        }
    std::ofstream(content / "maps/stage1-level1.json") << map.dump();
    Output refused = Play(
        "--headless --content-dir " + Q(content) + " --input " + Q(rec) + " --data-dir " + Q(dir / "E"), dir);
    EXPECT_NE(refused.code, 0);
    EXPECT_NE(refused.err.find("recorded on another version of level 1-1"), std::string::npos) << refused.err;
}

TEST_F(LevelCheckTest, AutoplayPlaysTheBestRunTheCheckerFinds) {
    fs::path report = dir / "r.json", rec = dir / "rec.json";
    Output o = Play("--autoplay --level 1-2 --headless --report " + Q(report) + " --record " + Q(rec), dir,
                    "BRAMBLE_CHECK_WINDOWS=0");
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_NE(o.out.find("1-2: playing the best run found"), std::string::npos) << o.out;
    nlohmann::json r = ReadJson(report);
    EXPECT_EQ(r["sections"]["level"]["level"], "1-2");
    EXPECT_EQ(r["sections"]["level"]["results"]["starsAwarded"], 3);
    EXPECT_EQ(r["sections"]["level"]["results"]["potsFound"], 3);
    // Its recording replays to the same report.
    Output again = Play(
        "--headless --input " + Q(rec) + " --report " + Q(dir / "again.json") + " --data-dir " + Q(dir / "D"),
        dir);
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(ReadJson(dir / "again.json"), r);

    // A level that cannot be finished has nothing to play.
    fs::path content = dir / "content";
    fs::copy(kSource / "content", content, fs::copy_options::recursive);
    fs::copy_file(kSource / "tests/fixtures/maps/gap-level.json", content / "maps/stage1-level2.json",
                  fs::copy_options::overwrite_existing);
    Output none = Play("--autoplay --level 1-2 --headless --content-dir " + Q(content), dir);
    EXPECT_EQ(none.code, 1);
    EXPECT_NE(none.err.find("NOT finishable"), std::string::npos) << none.err;
}

// The parts of a "S-L by hand:" line.
struct HandLine {
    std::vector<std::array<int, 4>> spreads;  // ms, finished, three stars, every pot (percent)
    int tries = 0, failTouch = 0, failCount = 0, failures = 0, tapFinished = -1, tapTries = -1;
    long long failFrame = -1;
    bool noneFailed = false;
};

HandLine ParseHandLine(const std::string& line) {
    HandLine h;
    std::string rest = line.substr(line.find(": ") + 2);
    for (size_t at = 0;;) {
        std::array<int, 4> s{};
        if (std::sscanf(rest.c_str() + at, "%d ms: finished %d%% (3 stars %d%%, every pot %d%%)", &s[0],
                        &s[1], &s[2], &s[3]) != 4)
            break;
        h.spreads.push_back(s);
        at = rest.find("; ", at);
        if (at == std::string::npos) break;
        at += 2;
    }
    if (auto at = rest.find("of "); at != std::string::npos)
        std::sscanf(rest.c_str() + at, "of %d tries", &h.tries);
    if (auto at = rest.find("fails most at touch "); at != std::string::npos) {
        std::sscanf(rest.c_str() + at, "fails most at touch %d (frame %lld", &h.failTouch, &h.failFrame);
        auto colon = rest.find("): ", at);
        if (colon != std::string::npos)
            std::sscanf(rest.c_str() + colon, "): %d of %d failures", &h.failCount, &h.failures);
    }
    h.noneFailed = rest.find("no try failed") != std::string::npos;
    if (auto at = rest.find("random taps: finished "); at != std::string::npos)
        std::sscanf(rest.c_str() + at, "random taps: finished %d of %d", &h.tapFinished, &h.tapTries);
    return h;
}

TEST_F(LevelCheckTest, ByHandTheNeededRunWithoutErrorKeepsItsOutcomeAndWideErrorsFailAtItsTouches) {
    std::string args = "--check-levels 1-2 --spreads 0,400 --holds 0-0 --tries 6";
    Output o = Play(args + " --best-inputs " + Q(dir / "best"), dir);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    std::string line = LineOf(o.out, "1-2 by hand");
    ASSERT_NE(line, "") << o.out;
    HandLine h = ParseHandLine(line);
    ASSERT_EQ(h.spreads.size(), 2u) << line;
    EXPECT_EQ(h.tries, 6) << line;
    // Pressed where the needed run pressed and held as long, every try is the needed run: finished
    // with three stars and every pot.
    EXPECT_EQ(h.spreads[0], (std::array<int, 4>{0, 100, 100, 100})) << line;
    // Presses strayed by 400 ms lose tries, and the touch named is one of the needed run's, at
    // the frame the needed run pressed it.
    EXPECT_EQ(h.spreads[1][0], 400);
    EXPECT_LT(h.spreads[1][1], 100) << line;
    EXPECT_LE(h.spreads[1][2], h.spreads[1][1]) << line;
    nlohmann::json windows = ReadJson(dir / "best/1-2-needed.json")["checker"]["windows"];
    ASSERT_GE(h.failTouch, 1) << line;
    ASSERT_LE(static_cast<size_t>(h.failTouch), windows.size()) << line;
    EXPECT_EQ(windows[static_cast<size_t>(h.failTouch - 1)]["press"].get<long long>(), h.failFrame) << line;
    EXPECT_GE(h.failCount, 1);
    EXPECT_LE(h.failCount, h.failures);
    EXPECT_EQ(h.failures, 6 - (6 * h.spreads[1][1] + 50) / 100) << line;
    EXPECT_EQ(h.tapTries, 6) << line;
    EXPECT_GE(h.tapFinished, 0);
    EXPECT_LE(h.tapFinished, 6);
    // Seeded: the same command gives the same line.
    Output again = Play(args, dir);
    ASSERT_EQ(again.code, 0) << again.out << again.err;
    EXPECT_EQ(LineOf(again.out, "1-2 by hand"), line);

    // By the clock, without error, the tries are the needed run too; at 400 ms they lose some.
    Output clock = Play(args + " --by-clock", dir);
    ASSERT_EQ(clock.code, 0) << clock.out << clock.err;
    HandLine c = ParseHandLine(LineOf(clock.out, "1-2 by hand"));
    ASSERT_EQ(c.spreads.size(), 2u) << clock.out;
    EXPECT_EQ(c.spreads[0], (std::array<int, 4>{0, 100, 100, 100})) << clock.out;
    EXPECT_LT(c.spreads[1][1], 100) << clock.out;
}

TEST_F(LevelCheckTest, ARandomTapperFinishesAFlatLevelAndALevelThatCannotBeFinishedIsNotTriedByHand) {
    fs::path content = dir / "content";
    fs::copy(kSource / "content", content, fs::copy_options::recursive);
    // The gap level with its gap filled in: nothing on the way needs a jump.
    nlohmann::json map = ReadJson(kSource / "tests/fixtures/maps/gap-level.json");
    for (auto& layer : map["layers"])
        if (layer["name"] == "Ground") {
            const size_t width = map["width"];
            nlohmann::json& data = layer["data"];
            for (size_t row = 0; row < map["height"].get<size_t>(); ++row)
                for (size_t col = 18; col < 36; ++col) data[row * width + col] = data[row * width + 5];
        }
    std::ofstream(content / "maps/stage1-level2.json") << map.dump();
    Output flat = Play("--check-levels 1-2 --tries 5 --content-dir " + Q(content), dir);
    ASSERT_EQ(flat.code, 0) << flat.out << flat.err;
    HandLine h = ParseHandLine(LineOf(flat.out, "1-2 by hand"));
    EXPECT_EQ(h.tapTries, 5) << flat.out;
    EXPECT_EQ(h.tapFinished, 5) << flat.out;
    ASSERT_EQ(h.spreads.size(), 3u) << flat.out;
    for (const auto& s : h.spreads) EXPECT_EQ(s[1], 100) << flat.out;
    EXPECT_TRUE(h.noneFailed) << flat.out;

    fs::copy_file(kSource / "tests/fixtures/maps/gap-level.json", content / "maps/stage1-level2.json",
                  fs::copy_options::overwrite_existing);
    Output gap = Play("--check-levels 1-2 --tries 5 --content-dir " + Q(content), dir);
    EXPECT_EQ(gap.code, 1);
    EXPECT_EQ(LineOf(gap.out, "1-2 by hand"), "") << gap.out;
}

}  // namespace
