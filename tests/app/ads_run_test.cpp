// Consent and adverts as seen from outside the game: the requests the local ad network writes to
// the log, on a fresh data folder, after Accept, after a restart, and offline.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/prefs/preference_store.h"
#include "tests/app/run_game.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class AdsRunTest : public ::testing::Test {
  protected:
    std::string Q(const fs::path& p) const { return "'" + p.string() + "'"; }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::ifstream in(data / "bramble-dash.log");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    static std::vector<std::string> Requests(const std::vector<std::string>& lines, size_t from) {
        std::vector<std::string> out;
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].find("Ad request:") != std::string::npos) out.push_back(lines[i]);
        return out;
    }
    int Stored(const char* key) const {
        engine::PreferenceStore store;
        EXPECT_TRUE(store.Open(engine::PreferenceStore::PathIn(data)));
        return store.HasKey(key) ? store.GetInt(key) : -1;
    }
    TempFolder temp{"bramble-ads"};
    fs::path data = temp.folder / "D";
};

TEST_F(AdsRunTest, AcceptMakesTheNextRequestsPersonalisedUntilTheMainMenuStartsAgain) {
    // A new player: the consent panel is up; the input accepts, walks to a level through the
    // level selection and closes the interstitial that the loading screen shows.
    fs::path input = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/inputs/consent-to-an-interstitial.json";
    RunResult r =
        Game("--headless --network wifi --frames 1400 --input " + Q(input) + " --data-dir " + Q(data));
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_EQ(Stored("ConsentSet"), 1);
    auto lines = LogLines();
    size_t closed = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find("HandleInterstitialClosed event received") != std::string::npos) closed = i;
    ASSERT_GT(closed, 0u) << "the interstitial was not shown and closed";
    auto after = Requests(lines, closed);
    ASSERT_FALSE(after.empty());
    for (const auto& request : after) {
        EXPECT_NE(request.find("keywords=game"), std::string::npos) << request;
        EXPECT_EQ(request.find("npa"), std::string::npos) << request;
    }

    // The main menu starts again with network: the requests are non-personalised once more.
    size_t before = lines.size();
    r = Game("--headless --network wifi --frames 120 --data-dir " + Q(data));
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_EQ(Stored("ConsentSet"), 0);
    // The stored choice and the menu's ad placement each start the service (a start is not
    // guarded until it completes), so each kind may be asked for twice.
    auto restart = Requests(LogLines(), before);
    ASSERT_GE(restart.size(), 3u);
    for (const auto& request : restart) EXPECT_NE(request.find("extras=npa=1"), std::string::npos) << request;
}

TEST_F(AdsRunTest, OfflineNothingIsRequested) {
    fs::path input = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/inputs/consent-to-an-interstitial.json";
    RunResult r =
        Game("--headless --network none --frames 1400 --input " + Q(input) + " --data-dir " + Q(data));
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_TRUE(Requests(LogLines(), 0).empty());
    EXPECT_EQ(Stored("ConsentSet"), 1);  // the choice itself is still kept
}

TEST_F(AdsRunTest, AnInterstitialLeftOpenHoldsTheWayIntoTheLevelUntilItIsClosed) {
    // A player who has seen the tutorial walks from the menus to level 1-1 with the network on;
    // the loading screen's interstitial comes up at half the bar (frame 1280 or so).
    std::vector<std::string> walk;
    {
        std::ifstream in(fs::path(BRAMBLE_SOURCE_DIR) /
                         "tests/fixtures/inputs/consent-to-an-interstitial.json");
        for (std::string line; std::getline(in, line);)
            if (line.find("\"frame\"") != std::string::npos) walk.push_back(line);
    }
    ASSERT_EQ(walk.size(), 10u);
    auto inputWith = [&](const std::string& name, const std::string& close) {
        fs::create_directories(temp.folder);
        fs::path file = temp.folder / name;
        std::ofstream out(file);
        out << "[\n";
        for (size_t i = 0; i < 8; ++i) out << walk[i] << "\n";  // everything but the advert's close
        out << close << "\n]\n";
        return file;
    };
    auto report = [&](const fs::path& file) {
        std::ifstream in(file);
        return nlohmann::json::parse(in);
    };

    // Left open until frame 4500, with Space and a gamepad's jump pressed behind it: the loading
    // screen waits and no run is played.
    fs::path open = inputWith("open.json", R"({"frame": 2000, "event": "keyDown", "key": "space"},
 {"frame": 2002, "event": "keyUp", "key": "space"},
 {"frame": 2100, "event": "keyDown", "key": "gamepadSouth"},
 {"frame": 2102, "event": "keyUp", "key": "gamepadSouth"})");
    RunResult r = Game("--headless --network wifi --frames 4500 --pref ShowTutorial=1 --input " + Q(open) +
                       " --data-dir " + Q(data) + " --report " + Q(temp.folder / "open-report.json"));
    ASSERT_EQ(r.code, 0) << r.errors;
    auto held = report(temp.folder / "open-report.json");
    EXPECT_EQ(held.value("scene", ""), "LoadingScene");
    EXPECT_FALSE(held["sections"].contains("level"));

    // Closed at frame 3000: the bar goes on, and the level opens and plays from its start.
    fs::remove_all(data);
    fs::path closed = inputWith("closed.json", R"({"frame": 3000, "event": "pointerDown", "x": 1620, "y": 80},
 {"frame": 3002, "event": "pointerUp"})");
    r = Game("--headless --network wifi --frames 4500 --pref ShowTutorial=1 --input " + Q(closed) +
             " --data-dir " + Q(data) + " --report " + Q(temp.folder / "closed-report.json"));
    ASSERT_EQ(r.code, 0) << r.errors;
    auto played = report(temp.folder / "closed-report.json");
    EXPECT_EQ(played.value("scene", ""), "4. Vizar Ezev Level Scene");
    ASSERT_TRUE(played["sections"].contains("level"));
    long long levelFrame = -1;
    for (const auto& s : played["sections"]["scenes"])
        if (s.value("scene", "") == "4. Vizar Ezev Level Scene") levelFrame = s.value("frame", -1LL);
    EXPECT_GT(levelFrame, 3000);
    EXPECT_GT(played["sections"]["level"].value("distance", 0.0), 5.0);
}

}  // namespace
