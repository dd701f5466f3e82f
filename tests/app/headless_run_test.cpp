// The executable as a player's machine or a checker runs it: headless frames, a screenshot and a
// report, the data folder, a broken content file, and the first visit of the stage selection.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "game/state/my_stage_data.h"
#include "tests/app/run_game.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs the built game as a separate process, each test composing a command line, checking the exit
// code and then reading what the run left behind: the report, the screenshot, the log or the save
// file. GoogleTest builds a new fixture object for each test. Within a test, runs share
// preferences and progress when they are given the same --data-dir, so the choice of that folder
// decides whether a second run starts as a new player.
class HeadlessRunTest : public ::testing::Test {
  protected:
    // Single quotes keep a path with spaces as one argument of the command string. A quote inside
    // the path is not escaped, so test paths must not contain one.
    std::string Q(const fs::path& p) const { return "'" + p.string() + "'"; }
    TempFolder temp{"bramble-run"};
    // Initialised from temp, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    fs::path dir = temp.folder;
};

TEST_F(HeadlessRunTest, SixtyFramesGiveAPictureOfTheSceneAReportAndTheDataFolder) {
    fs::path data = dir / "D", shot = dir / "shot.png", report = dir / "r.json";
    RunResult r = Game("--headless --frames 60 --screenshot " + Q(shot) + " --report " + Q(report) +
                       " --data-dir " + Q(data));
    // Stops the test here when the game failed, because the report and the picture read below may
    // then not exist.
    ASSERT_EQ(r.code, 0) << r.errors;

    SDL_Surface* raw = IMG_Load(shot.c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    // The PNG may load in another pixel layout. After the conversion each pixel is four bytes,
    // which the x * 4 below and the 32-bit read depend on.
    SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    EXPECT_EQ(img->w, 1700);
    EXPECT_EQ(img->h, 960);
    // Collects the distinct pixel values of a grid that takes every seventh pixel both ways: 243
    // columns by 138 rows, about 33,500 samples. A blank or plainly filled picture gives only a
    // handful. Rows are stepped by pitch and not by width * 4, since SDL may pad the end of a row.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < img->h; y += 7)
        for (int x = 0; x < img->w; x += 7)
            colours.insert(*reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(img->pixels) +
                                                             y * img->pitch + x * 4));
    SDL_FreeSurface(img);
    EXPECT_GT(colours.size(), 200u) << "the picture is nearly one flat colour";

    // Parsing throws on an absent or malformed report, which GoogleTest counts as a failure of
    // this test.
    nlohmann::json j = nlohmann::json::parse(std::ifstream(report));
    EXPECT_EQ(j["scene"], "1. Main Menu Scene");
    EXPECT_EQ(j["frames"], 60);
    // Headless time advances by a fixed 1/60 s per frame, so 60 frames make 1.0 s whatever the
    // speed of the machine.
    EXPECT_NEAR(j["gameTime"].get<double>(), 1.0, 1e-3);
    EXPECT_TRUE(fs::exists(data / "preferences.db"));
    EXPECT_TRUE(fs::exists(data / "bramble-dash.log"));
}

TEST_F(HeadlessRunTest, ABrokenSceneFileStopsWithOneLineNamingItAndThePlace) {
    fs::path content = dir / "content";
    // A real copy and not links, because the next statement overwrites a scene file and would
    // write through a link into the source tree.
    fs::copy(fs::path(BRAMBLE_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    // The sprite is the number 7 where a name is expected. The object is called Logo so that the
    // message can be checked for the file, the object, and the component with its field.
    std::ofstream(content / "scenes" / "1. Main Menu Scene.json")
        << R"({"objects": [{"name": "Logo", "components": [{"type": "SpriteRenderer", "sprite": 7}]}]})";
    RunResult r = Game("--headless --frames 10 --content-dir " + Q(content) + " --data-dir " + Q(dir / "D"));
    EXPECT_NE(r.code, 0);
    EXPECT_NE(
        r.errors.find("1. Main Menu Scene.json: Logo, SpriteRenderer.sprite: expected the name of a sprite"),
        std::string::npos)
        << r.errors;
    // One newline means one line: any further output in r.errors, before or after the message,
    // fails the test.
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
}

TEST_F(HeadlessRunTest, TheEngineDemoShowsEveryServiceAtWork) {
    fs::path report = dir / "r.json";
    fs::path input = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/inputs/engine-demo.json";
    RunResult r = Game("--headless --frames 120 --scene EngineDemo --input " + Q(input) + " --report " +
                       Q(report) + " --data-dir " + Q(dir / "D"));
    ASSERT_EQ(r.code, 0) << r.errors;
    nlohmann::json demo = nlohmann::json::parse(std::ifstream(report))["sections"]["demo"];
    EXPECT_EQ(demo["triggerEntries"], 2);  // each falling crate crosses the trigger once
    EXPECT_EQ(demo["clicks"], 2);          // two clicks on the button; the drag on the list is no click
    EXPECT_EQ(demo["tweenStepsFinished"], 3);
}

// Returns a copy, as the parsed document is gone once the statement ends. A missing section comes
// back as null, because operator[] on a non-const json inserts the key; comparisons with it then
// fail. A missing or malformed report throws, so callers check the exit code first.
nlohmann::json LevelSection(const fs::path& report) {
    return nlohmann::json::parse(std::ifstream(report))["sections"]["level"];
}

TEST_F(HeadlessRunTest, TheScriptedRunFinishesLevelOneWithTheTimeBonusWithOrWithoutTheTutorial) {
    fs::path input = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/inputs/1-1-finish.json";
    // Shared by both runs on purpose: what the first one leaves here is why the second starts
    // without the tutorial.
    fs::path data = dir / "D";
    // The first run ever shows the tutorial, which the input closes; the second has none.
    for (int run = 0; run < 2; ++run) {
        fs::path report = dir / ("r" + std::to_string(run) + ".json");
        RunResult r = Game("--headless --level 1-1 --input " + Q(input) + " --report " + Q(report) +
                           " --data-dir " + Q(data));
        ASSERT_EQ(r.code, 0) << r.errors;
        nlohmann::json level = LevelSection(report);
        EXPECT_EQ(level["outcome"], "finished") << level.dump();
        EXPECT_EQ(level["timeBonus"], 500) << level.dump();  // within the level's time allowance
        // A lower bound, since other things may add to the score: with 40 coins it must be at
        // least 500 + 400 = 900.
        EXPECT_GE(level["score"].get<int>(), 500 + 10 * level["coins"].get<int>()) << level.dump();
        EXPECT_EQ(level["stars"], 3) << level.dump();                   // the path passes every star
        EXPECT_EQ(level["honeyPots"], 3) << level.dump();               // and all three honey pots
        EXPECT_GE(level["jumps"].get<int>(), 1) << level.dump();        // every take-off is counted
        EXPECT_GT(level["laneChanges"].get<int>(), 0) << level.dump();  // up on a platform of the upper lane
    }
}

TEST_F(HeadlessRunTest, TheFpsLogHasALinePerFrameAndTheReportTheOverdrawOfTheDrawnOne) {
    fs::path input = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/inputs/1-1-finish.json";
    fs::path report = dir / "r.json", log = dir / "fps.tsv", shot = dir / "shot.png";
    RunResult r = Game("--headless --level 1-1 --frames 600 --input " + Q(input) + " --report " + Q(report) +
                       " --fps-log " + Q(log) + " --screenshot " + Q(shot) + " --data-dir " + Q(dir / "D"));
    ASSERT_EQ(r.code, 0) << r.errors;
    // Headless, only the last frame is drawn (for the screenshot). Running through level 1-1 the
    // view holds the sky, two hill layers, the ground and what lies on it, and the interface:
    // about two and a half screens of pixels, the sky drawn once with nothing under it (no clear,
    // no background fill), most of the level left out as off screen.
    nlohmann::json draw = nlohmann::json::parse(std::ifstream(report))["draw"];
    ASSERT_TRUE(draw.is_object());
    EXPECT_EQ(draw["framesDrawn"], 1);
    // A reference into draw, which must outlive it. As it is const, operator[] does not insert
    // missing keys, so each key read through it has to be in the report.
    const nlohmann::json& last = draw["lastFrame"];
    EXPECT_EQ(last["screenPixels"], 1700 * 960);
    // Overdraw is counted in screens of 1,632,000 pixels. The bounds leave one screen on either
    // side of the expected two and a half, so a layer drawn twice or a missing one of full size
    // shows up, while small changes to the level do not.
    EXPECT_GT(last["overdraw"].get<double>(), 1.5) << last.dump();
    EXPECT_LT(last["overdraw"].get<double>(), 3.5) << last.dump();
    EXPECT_GT(last["culled"].get<int>(), last["drawn"].get<int>()) << last.dump();

    std::ifstream in(log);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // later column names free.
    EXPECT_EQ(line.rfind("frame\tframe_ms\twork_ms\t", 0), 0u) << line;
    // The header sets the number of columns; each later line must have as many tabs.
    const auto columns = std::count(line.begin(), line.end(), '\t');
    long frames = 0, drawnLines = 0;
    while (std::getline(in, line)) {
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), columns) << line;
        // stol reads the digits up to the first tab and ignores the rest. The log numbers its
        // frames from 0, as the counter here does.
        EXPECT_EQ(std::stol(line), frames) << line;  // one line per frame, in order
        std::vector<std::string> f;
        // Splits at tabs and keeps empty fields, so that the column indexes stay right. The min
        // turns "not found" into the end of the line. For a, tab, tab, b (size 4) the fields start
        // at 0, 2 and 3 and give "a", "" and "b"; then at becomes 5 and the loop ends.
        for (size_t at = 0, tab; at <= line.size(); at = tab + 1) {
            tab = std::min(line.find('\t', at), line.size());
            f.push_back(line.substr(at, tab - at));
        }
        // Column 12, counted from 0, is the overdraw, which is above zero only on a frame that was
        // drawn. That has to be the last of the 600 frames, number 599, and agree with the report.
        // A column added before it moves this index.
        if (std::stod(f[12]) > 0) {
            ++drawnLines;
            EXPECT_EQ(frames, 599);
            EXPECT_NEAR(std::stod(f[12]), last["overdraw"].get<double>(), 1e-3) << line;
            EXPECT_EQ(f.back(), "4. Vizar Ezev Level Scene");
        }
        ++frames;
    }
    // Both totals are checked after the loop, since a log with no lines, or with no drawn frame,
    // would pass through the checks inside it unnoticed.
    EXPECT_EQ(frames, 600);
    EXPECT_EQ(drawnLines, 1);
}

TEST_F(HeadlessRunTest, AtExperienceLevelThirtyTheMagnetAndTheLuckyBlastWorkAndTheSeedRepeatsTheRun) {
    fs::path input = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/inputs/1-1-finish.json";
    nlohmann::json sections[2];
    for (int run = 0; run < 2; ++run) {
        // The reports have names of their own and, below, so do the data folders. With a shared
        // folder the second run would start from the coins and progress of the first, and the two
        // could differ despite the same seed.
        fs::path report = dir / ("r" + std::to_string(run) + ".json");
        RunResult r = Game("--headless --level 1-1 --seed 7 --input " + Q(input) + " --report " + Q(report) +
                           " --data-dir " + Q(dir / ("D" + std::to_string(run))) +
                           " --pref ExperienceLevel=30 --pref luckyBlast=1 --pref magnet1=1");
        ASSERT_EQ(r.code, 0) << r.errors;
        sections[run] = nlohmann::json::parse(std::ifstream(report))["sections"];
    }
    nlohmann::json level = sections[0]["level"];
    // value() with a default of 0 makes an absent counter fail the comparison instead of throwing.
    EXPECT_GT(level.value("coinsCaughtByMagnet", 0), 0) << level.dump();
    EXPECT_GT(level.value("coinsConverted", 0), 0) << level.dump();
    EXPECT_GT(level.value("coinsCaught", 0), 0) << level.dump();
    // Compares every section, not only the level, so anything put into the sections that depends
    // on the wall clock or on the folder's path would break this test.
    EXPECT_EQ(sections[0], sections[1]) << "the same seed plays the same run";
}

TEST_F(HeadlessRunTest, WithoutInputTheRunEndsAtAnObstacleAndTheReportSaysSo) {
    fs::path data = dir / "D", report = dir / "r.json";
    fs::create_directories(data);
    // Close the tutorial first, as a player who has seen it would have.
    std::ofstream(dir / "tutorial.json") << R"([{"frame": 2, "event": "pointerDown", "x": 1150, "y": 810},
        {"frame": 3, "event": "pointerUp"}, {"frame": 4, "event": "pointerDown", "x": 1150, "y": 810},
        {"frame": 5, "event": "pointerUp"}, {"frame": 6, "event": "pointerDown", "x": 1150, "y": 810},
        {"frame": 7, "event": "pointerUp"}])";
    RunResult r = Game("--headless --level 1-1 --input " + Q(dir / "tutorial.json") + " --report " +
                       Q(report) + " --data-dir " + Q(data));
    ASSERT_EQ(r.code, 0) << r.errors;
    nlohmann::json level = LevelSection(report);
    // Hitting a wall is a rebound and not an outcome: the level is still running when the game
    // ends the run. The rebound count and the short distance below show that the character was
    // held up near the start.
    EXPECT_EQ(level["outcome"], "running") << level.dump();
    EXPECT_GE(level["wallRebounds"].get<int>(), 1) << level.dump();
    EXPECT_LT(level["distance"].get<double>(), 30) << level.dump();
}

TEST_F(HeadlessRunTest, ClosingTheWindowEndsTheRun) {
    std::ofstream(dir / "quit.json") << R"([{"frame": 10, "event": "quit"}])";
    fs::path report = dir / "r.json";
    RunResult r = Game("--headless --frames 500 --input " + Q(dir / "quit.json") + " --report " + Q(report) +
                       " --data-dir " + Q(dir / "D"));
    ASSERT_EQ(r.code, 0) << r.errors;
    // Frames are numbered from 0, so the event of frame 10 arrives in the eleventh frame, which is
    // still completed and counted.
    EXPECT_EQ(nlohmann::json::parse(std::ifstream(report))["frames"], 11);  // the frame that saw it, then out
}

TEST_F(HeadlessRunTest, PrefsAreWrittenBeforeTheFirstSceneInTheFormOfTheirValue) {
    fs::path data = dir / "D";
    // One value of each form: 1234 is whole, 0.25 has a fraction and Bee is text. TotalCoins is
    // given twice to settle which one counts.
    RunResult r = Game("--headless --frames 2 --data-dir " + Q(data) +
                       " --pref TotalCoins=1234 --pref Volume=0.25 --pref Nickname=Bee --pref TotalCoins=99");
    ASSERT_EQ(r.code, 0) << r.errors;
    // Opened only after Game has returned, so it reads what the finished process left on disk and
    // nothing held in memory.
    engine::PreferenceStore store;
    ASSERT_TRUE(store.Open(engine::PreferenceStore::PathIn(data)));
    EXPECT_EQ(store.GetInt("TotalCoins"), 99);  // the later one wins
    EXPECT_FLOAT_EQ(store.GetFloat("Volume"), 0.25f);
    EXPECT_EQ(store.GetString("Nickname"), "Bee");
}

TEST_F(HeadlessRunTest, BadCommandLinesExitWithTwo) {
    // The exact code matters here, whereas the broken scene file above may end with any code but
    // 0. The first line has a value that is no number, the second an unknown option.
    EXPECT_EQ(Game("--frames none").code, 2);
    EXPECT_EQ(Game("--teleport").code, 2);
}

TEST_F(HeadlessRunTest, TheFirstVisitOfTheStageSelectionWritesTheFirstSaveFile) {
    fs::path data = dir / "D";
    RunResult r = Game("--headless --frames 30 --scene \"2. Main Selection Scene\" --data-dir " + Q(data));
    ASSERT_EQ(r.code, 0) << r.errors;
    std::ifstream in(data / "BrambleDashSaveData.dat", std::ios::binary);
    // Reads the whole file as raw bytes, which is why the stream is binary. If the file could not
    // be opened, the vector is simply empty.
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto stages = game::DecodeStageData(bytes);
    // Must come before Value() is used; the error text is built only when the check fails.
    ASSERT_TRUE(stages.Ok()) << stages.Error().Describe();
    ASSERT_EQ(stages.Value().size(), 2u);
    EXPECT_TRUE(stages.Value()[0].currentStageActive);
    EXPECT_EQ(stages.Value()[0].numberOfLevelsUnlocked, 1);
    EXPECT_FALSE(stages.Value()[1].currentStageActive);
}

TEST_F(HeadlessRunTest, ANewPlayerClicksFromTheMainMenuToLevelOneThroughEveryScreen) {
    fs::path input = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/inputs/menus-to-1-1.json";
    fs::path data = dir / "D", report = dir / "r.json";
    // Offline, so that no advert comes between the screens; the first click answers the consent
    // panel that a new player meets.
    RunResult r = Game("--headless --network none --input " + Q(input) + " --report " + Q(report) +
                       " --data-dir " + Q(data));
    ASSERT_EQ(r.code, 0) << r.errors;
    nlohmann::json j = nlohmann::json::parse(std::ifstream(report));
    EXPECT_EQ(j["scene"], "4. Vizar Ezev Level Scene");

    // Menu, stage selection, back to the menu, in again, a stage, a level: the loading screen
    // between each two, for its 5 s.
    const char* menu = "1. Main Menu Scene";
    const char* stages = "2. Main Selection Scene";
    const char* levels = "3. Vizar Ezev Level Scene Selection Scene";
    const char* loading = "LoadingScene";
    std::vector<std::string> expected = {menu,
                                         loading,
                                         stages,
                                         loading,
                                         menu,
                                         loading,
                                         stages,
                                         loading,
                                         levels,
                                         loading,
                                         "4. Vizar Ezev Level Scene"};
    const nlohmann::json& scenes = j["sections"]["scenes"];
    // Has to stop the test on a mismatch, because the loop indexes scenes by the positions of
    // expected.
    ASSERT_EQ(scenes.size(), expected.size()) << scenes.dump();
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(scenes[i]["scene"], expected[i]) << i;
        if (expected[i] != std::string(loading)) continue;
        // The loading screen lasts from its own entry to the entry of the next scene. Reading i +
        // 1 stays in range because expected never ends with a loading screen. The tolerance of
        // 0.05 s is three frames.
        double shown = scenes[i + 1]["gameTime"].get<double>() - scenes[i]["gameTime"].get<double>();
        EXPECT_NEAR(shown, 5.0, 0.05) << i;
    }

    // The first visit writes the save file and draws nothing; the second shows stage 1 open.
    const nlohmann::json& visits = j["sections"]["stageSelection"];
    ASSERT_EQ(visits.size(), 2u) << visits.dump();
    EXPECT_FALSE(visits[0]["saveFileFound"]);
    EXPECT_TRUE(visits[1]["saveFileFound"]);
    EXPECT_EQ(visits[1]["open"], nlohmann::json::parse("[true, false]"));
    // Ten levels with three stars each make the 30.
    EXPECT_EQ(visits[1]["stars"][0], "0/30");
    EXPECT_EQ(visits[1]["total"], "Total 0");
    const nlohmann::json& level = j["sections"]["levelSelection"][0];
    EXPECT_EQ(level["stage"], "Hills");
    EXPECT_EQ(level["open"],
              nlohmann::json::parse("[true, false, false, false, false, false, false, false, false, false]"));
    EXPECT_EQ(level["total"], "0");
    // Level 1-1 is running: the character covered ground after the tutorial.
    EXPECT_GT(j["sections"]["level"]["distance"].get<double>(), 5) << j["sections"]["level"].dump();
    EXPECT_TRUE(fs::exists(data / "BrambleDashSaveData.dat"));
}

// The stage records of the save file in `data`.
std::vector<game::MyStageData> SavedStages(const fs::path& data) {
    // Binary, as the save file is not text; an absent file gives an empty vector of bytes.
    std::ifstream in(data / "BrambleDashSaveData.dat", std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto stages = game::DecodeStageData(bytes);
    EXPECT_TRUE(stages.Ok()) << stages.Error().Describe();
    // On a decoding error the failure is already recorded and the result is empty. Callers
    // therefore check the size or use at(), which throws, before they rely on a stage being there.
    return stages.Ok() ? stages.Value() : std::vector<game::MyStageData>{};
}

TEST_F(HeadlessRunTest, FinishingLevelOneShowsTheResultsAndNextStartsLevelTwo) {
    fs::path input = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/inputs/1-1-finish-next.json";
    fs::path data = dir / "D", report = dir / "r.json";
    RunResult r = Game("--headless --level 1-1 --input " + Q(input) + " --report " + Q(report) +
                       " --data-dir " + Q(data));
    ASSERT_EQ(r.code, 0) << r.errors;
    nlohmann::json sections = nlohmann::json::parse(std::ifstream(report))["sections"];
    // "levels" lists the levels already left, while "level" is the one under way when the run
    // ends. Pressing Next moves 1-1 into the first and makes 1-2 the second.
    ASSERT_EQ(sections["levels"].size(), 1u) << sections.dump();
    nlohmann::json first = sections["levels"][0], results = first["results"];
    EXPECT_EQ(first["level"], "1-1");
    EXPECT_EQ(first["outcome"], "finished");
    EXPECT_EQ(results["buttonsInteractable"], true) << results.dump();
    EXPECT_EQ(results["totalCoins"], results["totalCoinsBefore"].get<int>() + first["coins"].get<int>());
    EXPECT_EQ(results["starsAwarded"], 3) << results.dump();  // the path takes everything
    EXPECT_EQ(results["potsFound"], 3);
    EXPECT_EQ(results["pressed"], "next");
    EXPECT_EQ(results["firstCompletion"], true);
    // A level-up takes 1 off the experience, so this comparison relies on a new player's first
    // finish not gaining a level.
    EXPECT_GT(results["experienceAfter"].get<double>(), results["experienceBefore"].get<double>());
    // The save file holds the stars and the pots, and the next level is under way.
    auto stages = SavedStages(data);
    ASSERT_EQ(stages.size(), 2u);
    // Both indexes count from 0: stage 1, level 1.
    EXPECT_EQ(stages[0].numberOfStarsObtainedInEachLevel[0], 3);
    EXPECT_EQ(stages[0].numberOfStars, 3);
    EXPECT_TRUE(stages[0].isYellowHoneyPotsFoundInEachLevel[0]);
    EXPECT_TRUE(stages[0].isBlueHoneyPotsFoundInEachLevel[0]);
    EXPECT_TRUE(stages[0].isRedHoneyPotsFoundInEachLevel[0]);
    EXPECT_EQ(sections["level"]["level"], "1-2") << sections["level"].dump();
    EXPECT_GT(sections["level"]["distance"].get<double>(), 5) << sections["level"].dump();
}

TEST_F(HeadlessRunTest, AFailedRunShowsTheGameOverPopupAndReplayRestartsTheSameLevel) {
    fs::path input = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/inputs/1-1-fail-replay.json";
    fs::path data = dir / "D", report = dir / "r.json";
    RunResult r = Game("--headless --level 1-1 --input " + Q(input) + " --report " + Q(report) +
                       " --data-dir " + Q(data));
    ASSERT_EQ(r.code, 0) << r.errors;
    nlohmann::json sections = nlohmann::json::parse(std::ifstream(report))["sections"];
    ASSERT_EQ(sections["levels"].size(), 1u) << sections.dump();
    nlohmann::json failed = sections["levels"][0], results = failed["results"];
    EXPECT_EQ(failed["level"], "1-1");
    EXPECT_EQ(failed["outcome"], "border");  // the jump over the first gap is left out
    EXPECT_EQ(failed["gameOverPopUp"], true);
    EXPECT_EQ(results["buttonsInteractable"], true) << results.dump();
    // The data folder is new, so the balance before the run was 0 and the total equals the coins
    // of this run alone.
    EXPECT_EQ(results["totalCoins"], failed["coins"]);  // a failed run's coins count too
    EXPECT_EQ(results["pressed"], "replay");
    EXPECT_EQ(results["saved"], true);
    // The failed run was saved, but it earns no stars. at() throws if the save file could not be
    // decoded, where [] would read past the end.
    EXPECT_EQ(SavedStages(data).at(0).numberOfStarsObtainedInEachLevel[0], 0);
    // The same level again, from its start.
    EXPECT_EQ(sections["level"]["level"], "1-1");
    // The key belongs to the failed attempt; its absence shows that this is a fresh record and not
    // the old one carried over.
    EXPECT_FALSE(sections["level"].contains("gameOverPopUp")) << sections["level"].dump();
}

TEST_F(HeadlessRunTest, ALevelUpAtTheFinishAnnouncesTheCharacterItUnlocksAndWaitsForSkipOrStore) {
    fs::path input = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/inputs/1-1-finish.json";
    fs::path report = dir / "r.json";
    RunResult r =
        Game("--headless --level 1-1 --frames 2400 --pref Experience=0.8 --pref ExperienceLevel=2 --input " +
             Q(input) + " --report " + Q(report) + " --data-dir " + Q(dir / "D"));
    ASSERT_EQ(r.code, 0) << r.errors;
    nlohmann::json results = LevelSection(report)["results"];
    EXPECT_EQ(results["experienceLevelAfter"], 3) << results.dump();
    EXPECT_EQ(results["levelUps"], 1);
    // Crossing 1 raises the level and keeps the remainder. Starting from 0.8, a gain of 0.35 would
    // give 1.15, so level 3 with 0.15 left.
    EXPECT_NEAR(results["experienceAfter"].get<double>(), 0.8 + results["experienceGain"].get<double>() - 1,
                1e-4);
    EXPECT_EQ(results["unlocks"], nlohmann::json::array({"Honeybee"}));  // the level scene's table: level 3
    EXPECT_EQ(results["announcementWaits"], true);
    EXPECT_FALSE(results.contains("buttonsInteractable"));  // the results wait for Skip or Store
}

TEST_F(HeadlessRunTest, LevelTwoIsALevelOfItsOwnThatThreeJumpsFinish) {
    fs::path input = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/inputs/1-2-finish.json";
    fs::path report = dir / "r.json";
    RunResult r = Game("--headless --level 1-2 --input " + Q(input) + " --report " + Q(report) +
                       " --data-dir " + Q(dir / "D"));
    ASSERT_EQ(r.code, 0) << r.errors;
    nlohmann::json level = LevelSection(report);
    EXPECT_EQ(level["level"], "1-2");
    EXPECT_EQ(level["outcome"], "finished") << level.dump();
    EXPECT_LT(level["distance"].get<double>(), 150);  // shorter than level 1-1
    EXPECT_EQ(level["results"]["buttonsInteractable"], true) << level.dump();
    // This number is in the level's own header, so the two have to be changed together.
    EXPECT_EQ(level["results"]["referenceScore"], 1800);
}

}  // namespace

TEST_F(HeadlessRunTest, AfterACannonCatchesTheFlightOfAnotherTheCharacterLandsAndJumpsAGap) {
    // A content folder whose level 1-2 is a small map: a cannon throws the character through a
    // second cannon on a ledge, and then only a held jump crosses a gap to the finish.
    fs::path content = dir / "content";
    // Only content and maps are real folders; the rest becomes links, which avoids copying all the
    // content. maps cannot be a link itself, since the replaced level file would then land in the
    // source tree. The links need an absolute source path, as a relative one would be resolved
    // from the link's own folder.
    fs::create_directories(content / "maps");
    const fs::path source = fs::path(BRAMBLE_SOURCE_DIR) / "content";
    for (const auto& entry : fs::directory_iterator(source))
        if (entry.path().filename() != "maps")
            fs::create_directory_symlink(entry.path(), content / entry.path().filename());
    // Level 1-2's file is left out because copy_file, without options, fails when its target
    // exists.
    for (const auto& entry : fs::directory_iterator(source / "maps"))
        if (entry.path().filename() != "stage1-level2.json")
            fs::create_symlink(entry.path(), content / "maps" / entry.path().filename());
    const fs::path fixtures = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures";
    fs::copy_file(fixtures / "maps/cannon-chain-level.json", content / "maps/stage1-level2.json");
    fs::path report = dir / "r.json";
    RunResult r = Game("--headless --level 1-2 --seed 7 --content-dir " + Q(content) + " --input " +
                       Q(fixtures / "inputs/cannon-chain.json") + " --report " + Q(report) + " --data-dir " +
                       Q(dir / "D"));
    ASSERT_EQ(r.code, 0) << r.errors;
    nlohmann::json level = nlohmann::json::parse(std::ifstream(report))["sections"]["level"];
    EXPECT_EQ(level["cannonLaunches"], 2) << "the second cannon caught the flight";
    // Cannon launches are counted apart from jumps, so the single jump can only be the touch after
    // the landing.
    EXPECT_EQ(level["jumps"], 1) << "the touch after the landing jumped";
    EXPECT_EQ(level["outcome"], "finished") << level.dump();
}

TEST_F(HeadlessRunTest, EachBuiltLevelIsFinishedWithThreeStarsAndEveryHoneyPotByItsScriptedRun) {
    // The maps that tools/build-levels makes, each with the run that proves it can be played out.
    struct Case {
        const char* level;
        int referenceScore;  // the level's header
        float timer;
    };
    // The level, its reference score and its time allowance; the last two mirror the map and must
    // follow it when it is rebuilt. Levels 1-1 and 1-2 have tests of their own above.
    const Case cases[] = {{"1-3", 1540, 30}, {"1-4", 2300, 30}, {"1-5", 2000, 30}, {"1-6", 2400, 30},
                          {"1-7", 2350, 30}, {"1-8", 2200, 30}, {"1-9", 2700, 35}, {"1-10", 2350, 35},
                          {"2-1", 2380, 24}, {"2-2", 2230, 26}, {"2-3", 2250, 27}, {"2-4", 2600, 24},
                          {"2-5", 2650, 28}, {"2-6", 2230, 27}, {"2-7", 2500, 27}, {"2-8", 2450, 26},
                          {"2-9", 2600, 26}, {"2-10", 2700, 31}};
    for (const Case& c : cases) {
        // Adds the level's name to each failure message in this pass, as the checks are the same
        // lines for every case.
        SCOPED_TRACE(c.level);
        fs::path input =
            fs::path(BRAMBLE_SOURCE_DIR) / ("tests/fixtures/inputs/" + std::string(c.level) + "-finish.json");
        fs::path report = dir / (std::string(c.level) + ".json");
        // A data folder per level makes each run that of a new player, so the cases do not depend
        // on their order.
        RunResult r = Game("--headless --level " + std::string(c.level) + " --input " + Q(input) +
                           " --report " + Q(report) + " --data-dir " + Q(dir / c.level));
        // A failure here leaves the whole test, so the levels after this one are not run; the
        // EXPECT checks below let the loop go on.
        ASSERT_EQ(r.code, 0) << r.errors;
        nlohmann::json level = LevelSection(report);
        EXPECT_EQ(level["level"], c.level);
        EXPECT_EQ(level["outcome"], "finished") << level.dump();
        EXPECT_EQ(level["stars"], 3) << level.dump();
        EXPECT_EQ(level["honeyPots"], 3) << level.dump();
        EXPECT_EQ(level["timeBonus"], 500) << level.dump();  // within the allowance
        EXPECT_EQ(level["results"]["referenceScore"], c.referenceScore);
        EXPECT_EQ(level["results"]["starsAwarded"], 3) << level["results"].dump();
        // Together with the next check, the clock must lie strictly between 0 and the allowance,
        // for 2-1 between 0 and 24.
        EXPECT_GT(level["currentTime"].get<double>(), 0);
        EXPECT_LT(level["currentTime"].get<double>(), c.timer);
    }
}

TEST_F(HeadlessRunTest, AFoxAndALuckyBlastBoughtInTheMenuStoreAreInTheNextLevel) {
    // Offline, and the first click answers the consent panel. Then scripted clicks on the real
    // buttons: the store, the fox's buy and select buttons, the items tab, lucky blast level 0,
    // back, play, stage 1, level 1 and the tutorial.
    fs::path input = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/inputs/store-buy.json";
    fs::path data = dir / "D", report = dir / "r.json";
    // The fox is unlocked as a level-up would unlock it; the experience level offers the lucky blast.
    RunResult r =
        Game("--headless --network none --frames 2600 --input " + Q(input) + " --report " + Q(report) +
             " --data-dir " + Q(data) + " --pref TotalCoins=100000 --pref ExperienceLevel=30 --pref Fox=1");
    ASSERT_EQ(r.code, 0) << r.errors;
    nlohmann::json j = nlohmann::json::parse(std::ifstream(report));
    EXPECT_EQ(j["scene"], "4. Vizar Ezev Level Scene");
    const nlohmann::json& level = j["sections"]["level"];
    EXPECT_EQ(level["character"], "Fox");
    const nlohmann::json& placed = level["powerUpsPlaced"];
    // Looks for the one item among those placed, so other power-ups in the level do not disturb
    // the test.
    EXPECT_NE(std::find(placed.begin(), placed.end(), "luckyBlast"), placed.end()) << placed.dump();
}
