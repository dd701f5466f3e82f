// Whole scripted runs of the first two levels give the reports and the frames they gave when
// every tile was its own object (tests/fixtures/reports and screenshots were made that way).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/app/run_game.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures";

std::string Q(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Equal JSON, numbers within a millionth of their size (the same run in another build).
::testing::AssertionResult SameReport(const nlohmann::json& got, const nlohmann::json& want,
                                      const std::string& at = "") {
    if (got.is_number() && want.is_number()) {
        double g = got.get<double>(), w = want.get<double>();
        if (std::fabs(g - w) <= 1e-6 * std::max(1.0, std::fabs(w))) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << at << ": " << g << " instead of " << w;
    }
    if (got.type() != want.type() || got.size() != want.size())
        return ::testing::AssertionFailure() << at << ": " << got.dump() << " instead of " << want.dump();
    if (got.is_object()) {
        for (auto it = want.begin(); it != want.end(); ++it) {
            if (!got.contains(it.key())) return ::testing::AssertionFailure() << at << ": no " << it.key();
            if (auto r = SameReport(got[it.key()], *it, at + "/" + it.key()); !r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (got.is_array()) {
        for (size_t i = 0; i < want.size(); ++i)
            if (auto r = SameReport(got[i], want[i], at + "/" + std::to_string(i)); !r) return r;
        return ::testing::AssertionSuccess();
    }
    if (got == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << at << ": " << got.dump() << " instead of " << want.dump();
}

struct ScriptedRun {
    const char* level;
    const char* input;  // tests/fixtures/inputs/<input>.json, report in tests/fixtures/reports
};

void PrintTo(const ScriptedRun& run, std::ostream* os) {
    *os << run.level << " with " << run.input;
}

class LevelMapsRunTest : public ::testing::TestWithParam<ScriptedRun> {
  protected:
    TempFolder temp{"bramble-maps-run"};
    fs::path dir = temp.folder;
};

TEST_P(LevelMapsRunTest, TheScriptedRunGivesTheSameReport) {
    const ScriptedRun& run = GetParam();
    fs::path report = dir / "r.json";
    RunResult r = Game(std::string("--headless --level ") + run.level + " --seed 7 --input " +
                       Q(kFixtures / "inputs" / (std::string(run.input) + ".json")) + " --report " +
                       Q(report) + " --data-dir " + Q(dir / "D"));
    ASSERT_EQ(r.code, 0) << r.errors;
    nlohmann::json got = nlohmann::json::parse(std::ifstream(report));
    got.erase("draw");  // what the drawing cost, not what happened in the run
    nlohmann::json want =
        nlohmann::json::parse(std::ifstream(kFixtures / "reports" / (std::string(run.input) + ".json")));
    EXPECT_TRUE(SameReport(got, want));
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelMapsRunTest,
                         ::testing::Values(ScriptedRun{"1-1", "1-1-finish"}, ScriptedRun{"1-2", "1-2-finish"},
                                           ScriptedRun{"1-1", "1-1-finish-next"}),
                         [](const auto& param) {
                             std::string name = param.param.input;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

struct Frame {
    const char* level;
    const char* input;
    int frames;
    const char* picture;  // tests/fixtures/screenshots/<picture>.png
};

void PrintTo(const Frame& f, std::ostream* os) {
    *os << f.picture;
}

class LevelMapsFrameTest : public ::testing::TestWithParam<Frame> {
  protected:
    TempFolder temp{"bramble-maps-frame"};
    fs::path dir = temp.folder;
};

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The picture in RGBA32, or null.
Surface ReadPng(const fs::path& file) {
    Surface raw(IMG_Load(file.string().c_str()));
    if (!raw) return nullptr;
    return Surface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

TEST_P(LevelMapsFrameTest, TheFrameIsPixelForPixelTheSame) {
    const Frame& f = GetParam();
    fs::path shot = dir / "shot.png";
    RunResult r = Game(std::string("--headless --level ") + f.level + " --seed 7 --input " +
                       Q(kFixtures / "inputs" / (std::string(f.input) + ".json")) + " --frames " +
                       std::to_string(f.frames) + " --screenshot " + Q(shot) + " --data-dir " + Q(dir / "D"));
    ASSERT_EQ(r.code, 0) << r.errors;
    Surface got = ReadPng(shot);
    Surface want = ReadPng(kFixtures / "screenshots" / (std::string(f.picture) + ".png"));
    ASSERT_TRUE(got && want) << IMG_GetError();
    ASSERT_EQ(got->w, want->w);
    ASSERT_EQ(got->h, want->h);
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < want->h; ++y) {
        const auto* a = static_cast<const Uint8*>(got->pixels) + y * got->pitch;
        const auto* b = static_cast<const Uint8*>(want->pixels) + y * want->pitch;
        for (int x = 0; x < want->w * 4; x += 4)
            if (a[x] != b[x] || a[x + 1] != b[x + 1] || a[x + 2] != b[x + 2]) {
                if (differing++ == 0) firstX = x / 4, firstY = y;
            }
    }
    EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelMapsFrameTest,
                         ::testing::Values(Frame{"1-1", "1-1-finish", 400, "1-1-frame400"},
                                           Frame{"1-1", "1-1-finish", 1200, "1-1-frame1200"},
                                           Frame{"1-2", "1-2-finish", 300, "1-2-frame300"},
                                           Frame{"1-2", "1-2-finish", 900, "1-2-frame900"}),
                         [](const auto& param) {
                             std::string name = param.param.picture;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
