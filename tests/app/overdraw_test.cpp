// What the screen costs to fill: every level's best run, through its results popup, and the
// menus, drawn every few frames headless; the report's `draw` section holds the peak.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/app/run_game.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kInputs = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures/inputs";
// Pixels written per screen pixel, at most, on any frame a player sees.
constexpr double kMostOverdraw = 2.0;
constexpr int kDrawEvery = 4;

std::string Q(const fs::path& p) {
    return "'" + p.string() + "'";
}

class OverdrawTest : public ::testing::TestWithParam<const char*> {
  protected:
    TempFolder temp{"bramble-overdraw"};
    fs::path dir = temp.folder;

    nlohmann::json Played(const std::string& args) {
        fs::path report = dir / "r.json";
        RunResult r = Game("--headless " + args + " --draw-every " + std::to_string(kDrawEvery) +
                           " --report " + Q(report) + " --data-dir " + Q(dir / "D"));
        EXPECT_EQ(r.code, 0) << r.errors;
        return nlohmann::json::parse(std::ifstream(report));
    }
};

TEST_P(OverdrawTest, TheBestRunAndItsResultsFillTheScreenAtMostTwice) {
    const std::string level = GetParam();
    nlohmann::json j =
        Played("--level " + level + " --seed 7 --input " + Q(kInputs / (level + "-finish.json")));
    const nlohmann::json& draw = j["draw"];
    ASSERT_TRUE(draw.is_object()) << j.dump();
    // The run reached its results, and the frames drawn cover it.
    EXPECT_EQ(j["sections"]["level"]["outcome"], "finished");
    EXPECT_TRUE(j["sections"]["level"].value("completionPopUp", false));
    EXPECT_GE(draw["framesDrawn"].get<long long>(), j["frames"].get<long long>() / kDrawEvery);
    EXPECT_LE(draw["overdrawPeak"].get<double>(), kMostOverdraw) << draw.dump();
    EXPECT_GT(draw["overdrawMean"].get<double>(), 1.0) << draw.dump();
    // The popups held the level still: the tutorial and the results each drew it once, and once
    // more when their dim had settled.
    EXPECT_GE(draw["stills"].get<long long>(), 1) << draw.dump();
    EXPECT_LE(draw["stills"].get<long long>(), 6) << draw.dump();
}

INSTANTIATE_TEST_SUITE_P(Levels, OverdrawTest,
                         ::testing::Values("1-1", "1-2", "1-3", "1-4", "1-5", "1-6", "1-7", "1-8", "1-9",
                                           "1-10", "2-1", "2-2", "2-3", "2-4", "2-5", "2-6", "2-7", "2-8",
                                           "2-9", "2-10"),
                         [](const auto& param) {
                             std::string n = param.param;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return "Level" + n;
                         });

class MenuOverdrawTest : public OverdrawTest {};

TEST_F(MenuOverdrawTest, TheMenusFromTheConsentToTheFirstLevelFillTheScreenAtMostTwice) {
    nlohmann::json j = Played("--network none --input " + Q(kInputs / "menus-to-1-1.json"));
    const nlohmann::json& draw = j["draw"];
    ASSERT_TRUE(draw.is_object()) << j.dump();
    EXPECT_EQ(j["scene"], "4. Vizar Ezev Level Scene");
    EXPECT_LE(draw["overdrawPeak"].get<double>(), kMostOverdraw) << draw.dump();
}

TEST_F(MenuOverdrawTest, DrawingEveryFrameLeavesTheRunAsItWas) {
    fs::path input = kInputs / "1-1-finish.json";
    nlohmann::json sections[2];
    for (int run = 0; run < 2; ++run) {
        fs::path report = dir / ("r" + std::to_string(run) + ".json");
        RunResult r =
            Game("--headless --level 1-1 --seed 7 --input " + Q(input) + (run ? " --draw-every 1" : "") +
                 " --report " + Q(report) + " --data-dir " + Q(dir / ("D" + std::to_string(run))));
        ASSERT_EQ(r.code, 0) << r.errors;
        nlohmann::json j = nlohmann::json::parse(std::ifstream(report));
        sections[run] = j["sections"];
        sections[run]["frames"] = j["frames"];
    }
    EXPECT_EQ(sections[0], sections[1]);
}

TEST_F(MenuOverdrawTest, OverAGapInTheHillsTheNearHillsReachTheBottomOfTheScreen) {
    // Frame 700 of 1-3's best run: a gap some 290 pixels wide in the right half of the screen,
    // where the near hills' foot ended some 40 pixels above the bottom.
    fs::path shot = dir / "gap.png";
    RunResult r = Game("--headless --level 1-3 --seed 7 --input " + Q(kInputs / "1-3-finish.json") +
                       " --frames 700 --screenshot " + Q(shot) + " --data-dir " + Q(dir / "D"));
    ASSERT_EQ(r.code, 0) << r.errors;
    SDL_Surface* raw = IMG_Load(shot.string().c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(s, nullptr);
    int pale = 0, green = 0;
    for (int y = s->h - 48; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
            if (p[0] > 200 && p[1] > 200 && p[2] > 150) ++pale;  // the sky's cream foot
            if (p[1] > p[0] + 40 && p[1] > p[2] + 40) ++green;   // the near hills over the gap
        }
    SDL_FreeSurface(s);
    EXPECT_EQ(pale, 0);
    EXPECT_GE(green, 48 * 250);  // the gap is in view, filled with hills down to the bottom
}

}  // namespace
