// The best run of a level, kept in the data folder, as the game does it between starts: raced as
// a ghost on the next visit, replaced only by a better run, dropped when the map changed, played
// back from the level selection with nothing kept; and a run finished slowed marked assisted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "tests/app/run_game.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kInputs = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/inputs";

std::string Q(const fs::path& p) {
    return "'" + p.string() + "'";
}

class GhostRunTest : public ::testing::Test {
  protected:
    TempFolder temp{"bramble-ghost"};
    fs::path data = temp / "D";
    fs::path kept = data / "Ghosts" / "1-1.json";

    // Plays with `args` on the test's data folder and returns the report's sections.
    nlohmann::json Play(const std::string& args) {
        const fs::path report = temp / "report.json";
        fs::remove(report);
        RunResult r =
            Game("--headless --seed 5 " + args + " --data-dir " + Q(data) + " --report " + Q(report));
        EXPECT_EQ(r.code, 0) << r.errors;
        std::ifstream in(report);
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "no report";
        return j.is_discarded() ? nlohmann::json::object() : j["sections"];
    }
    nlohmann::json FinishFirstLevel() {
        return Play("--level 1-1 --input " + Q(kInputs / "1-1-finish.json"));
    }
    nlohmann::json Kept() {
        std::ifstream in(kept);
        return nlohmann::json::parse(in, nullptr, false);
    }
    void Keep(const nlohmann::json& j) { std::ofstream(kept) << j.dump(); }
    // Where a player taps level 1's play-back button, in window pixels of a 1700 x 960 window: the
    // level button's place in the scene (every rectangle on the way centred on its parent) and the
    // button's offset from it.
    static std::pair<float, float> WatchButtonOfLevelOne() {
        std::ifstream in(fs::path(BRAMBLE_SOURCE_DIR) /
                         "content/scenes/3. Vizar Ezev Level Scene Selection Scene.json");
        const nlohmann::json scene = nlohmann::json::parse(in);
        float offsetX = 0, offsetY = 0;
        std::function<bool(const nlohmann::json&, float, float)> find = [&](const nlohmann::json& o, float px,
                                                                            float py) {
            const float ox = px + (o.contains("position") ? o["position"][0].get<float>() : 0);
            const float oy = py + (o.contains("position") ? o["position"][1].get<float>() : 0);
            if (o.value("name", "") == "Level 1") {
                offsetX = ox;
                offsetY = oy;
                return true;
            }
            for (const auto& child : o.value("children", nlohmann::json::array()))
                if (find(child, ox, oy)) return true;
            return false;
        };
        for (const auto& o : scene["objects"])
            if (find(o, 0, 0)) break;
        for (const auto& o : scene["objects"])
            for (const auto& c : o.value("components", nlohmann::json::array()))
                if (c.value("type", "") == "WatchBestRuns") {
                    offsetX += c.value("offsetX", 100.0f);
                    offsetY += c.value("offsetY", -30.0f);
                }
        return {850 + offsetX, 480 - offsetY};
    }
};

TEST_F(GhostRunTest, AFinishedRunIsRacedAsAGhostOnTheNextVisit) {
    nlohmann::json first = FinishFirstLevel();
    EXPECT_EQ(first["level"]["outcome"], "finished");
    EXPECT_FALSE(first["level"].contains("ghost"));  // nothing to race the first time
    nlohmann::json run = Kept();
    ASSERT_TRUE(run.is_object()) << "no kept run";
    EXPECT_EQ(run["level"], "1-1");
    EXPECT_EQ(run["score"], first["level"]["score"]);
    EXPECT_GT(run["time"].size(), 100u);
    EXPECT_FALSE(run["touches"].empty());

    nlohmann::json second = Play("--level 1-1 --frames 400");
    EXPECT_EQ(second["level"]["ghost"], true);
    // A second visit that does not finish leaves the kept run as it was.
    EXPECT_EQ(Kept(), run);

    // Switched off in the settings, no ghost runs.
    EXPECT_FALSE(Play("--level 1-1 --frames 400 --pref GhostOff=1")["level"].contains("ghost"));
}

TEST_F(GhostRunTest, OnlyABetterRunReplacesTheKeptOne) {
    const int first = FinishFirstLevel()["level"]["score"];
    nlohmann::json run = Kept();
    run["score"] = first + 1000;  // better than this input makes
    Keep(run);
    FinishFirstLevel();
    EXPECT_EQ(Kept()["score"], first + 1000);
    run["score"] = 10;
    Keep(run);
    const int later = FinishFirstLevel()["level"]["score"];
    EXPECT_EQ(Kept()["score"], later);
}

TEST_F(GhostRunTest, AKeptRunOfAnotherMapOrADamagedOneIsDropped) {
    FinishFirstLevel();
    nlohmann::json run = Kept();
    ASSERT_TRUE(run.is_object());
    struct Case {
        const char* what;
        std::string text;
    };
    nlohmann::json otherMap = run;
    otherMap["map"] = "0000000000000000";
    nlohmann::json shortList = run;
    shortList["x"].erase(0);
    const Case cases[] = {
        {"another map", otherMap.dump()},
        {"lists that do not match", shortList.dump()},
        {"not JSON", "{\"level\": \"1-1\", \"map\""},
        {"too large a number", R"({"level":"1-1","map":"x","character":"B","score":1e999})"}};
    for (const Case& c : cases) {
        std::ofstream(kept) << c.text;
        EXPECT_FALSE(Play("--level 1-1 --frames 200")["level"].contains("ghost")) << c.what;
        EXPECT_FALSE(fs::exists(kept)) << c.what;
    }
}

TEST_F(GhostRunTest, TheLevelSelectionPlaysTheKeptRunBackAndKeepsNothing) {
    nlohmann::json first = FinishFirstLevel();
    const int coins = first["level"]["results"]["totalCoins"];
    const nlohmann::json run = Kept();
    // The play-back button beside level 1, then the run plays by itself.
    const fs::path tap = temp / "tap.json";
    const auto [x, y] = WatchButtonOfLevelOne();
    std::ofstream(tap) << nlohmann::json::array(
        {{{"frame", 60}, {"event", "pointerDown"}, {"x", x}, {"y", y}},
         {{"frame", 63}, {"event", "pointerUp"}}});
    nlohmann::json played =
        Play("--scene '3. Vizar Ezev Level Scene Selection Scene' --frames 3400 --input " + Q(tap));
    EXPECT_EQ(played["level"]["bestRunPlayback"], true);
    EXPECT_EQ(played["level"]["outcome"], "finished");
    EXPECT_EQ(played["level"]["score"], run["score"]);
    EXPECT_FALSE(played["level"].contains("results"));
    EXPECT_EQ(played["scenes"].back()["scene"], "3. Vizar Ezev Level Scene Selection Scene");
    EXPECT_EQ(Kept(), run);
    // The coins it picked up were not added: the next run starts from the same balance.
    EXPECT_EQ(FinishFirstLevel()["level"]["results"]["totalCoinsBefore"], coins);
}

// The 1-1 finish's touches moved to the frames where, at 80% speed, as many physics steps have
// run as at full speed where the touch was: the same run, played slowed.
fs::path SlowedFinishOfFirstLevel(const fs::path& into) {
    nlohmann::json events = nlohmann::json::parse(std::ifstream(kInputs / "1-1-finish.json"));
    if (events.is_object()) events = events["events"];
    const double step = 0.02, frame = 1.0 / 60;
    long long last = 0;
    for (auto& e : events) {
        const auto f = e["frame"].get<double>();
        const auto steps = static_cast<long long>(std::floor(f * frame / step + 1e-6));
        auto at = static_cast<long long>(std::ceil(static_cast<double>(steps) * step / (0.8 * frame) - 1e-6));
        while (static_cast<long long>(std::floor(static_cast<double>(at) * 0.8 * frame / step + 1e-6)) <
               steps)
            ++at;
        last = std::max(last, at);
        e["frame"] = last;
    }
    std::ofstream(into) << events.dump();
    return into;
}

TEST_F(GhostRunTest, ARunFinishedAtASlowerSpeedIsMarkedAssistedAndCountsInFull) {
    const fs::path input = SlowedFinishOfFirstLevel(temp / "slowed.json");
    nlohmann::json slowed = Play("--level 1-1 --pref AssistSpeed=80 --input " + Q(input));
    EXPECT_EQ(slowed["level"]["outcome"], "finished");
    EXPECT_EQ(slowed["level"]["assist"]["speed"], 80);
    EXPECT_EQ(slowed["level"]["results"]["assisted"], true);
    EXPECT_EQ(slowed["level"]["results"]["starsAwarded"], 3);
    EXPECT_FALSE(FinishFirstLevel()["level"]["results"].contains("assisted"));
}

}  // namespace
