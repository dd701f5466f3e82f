// Consent and adverts as seen from outside the game: the requests the local ad network writes to
// the log, on a fresh data folder, after Accept, after a restart, and offline.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

}  // namespace
