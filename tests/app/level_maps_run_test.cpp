// Frames of scripted runs of the first two levels are pixel for pixel the frames they gave when
// every tile was its own object (tests/fixtures/screenshots were made that way; the runs' reports
// are among the recorded runs of recorded_runs_test.cpp). A change meant to change the picture
// writes the frames again with BRAMBLE_RECORD_REPORTS=1, as it does the recorded reports.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/app/run_game.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(BRAMBLE_SOURCE_DIR) / "tests/fixtures";

// Quoting keeps a path with spaces as one argument in the command string built below; the path
// itself must hold no single quote.
std::string Q(const fs::path& p) {
    return "'" + p.string() + "'";
}

// One case: `input` is a file name in tests/fixtures/inputs without its .json, and `frames` is
// passed to --frames, so the run is pictured at that point.
struct Frame {
    const char* level;
    const char* input;
    int frames;
    const char* picture;  // tests/fixtures/screenshots/<picture>.png
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its picture
// instead of dumping the struct's bytes.
void PrintTo(const Frame& f, std::ostream* os) {
    *os << f.picture;
}

class LevelMapsFrameTest : public ::testing::TestWithParam<Frame> {
  protected:
    // Declared before `dir`, which is initialised from it.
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
    // One common format gives both pictures four bytes a pixel in the same order, however each PNG
    // was stored. The converted surface is a separate copy, so `raw` can be freed on return.
    return Surface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

TEST_P(LevelMapsFrameTest, TheFrameIsPixelForPixelTheSame) {
    const Frame& f = GetParam();
    fs::path shot = dir / "shot.png";
    RunResult r = Game(std::string("--headless --level ") + f.level + " --seed 7 --input " +
                       Q(kFixtures / "inputs" / (std::string(f.input) + ".json")) + " --frames " +
                       std::to_string(f.frames) + " --screenshot " + Q(shot) + " --data-dir " + Q(dir / "D"));
    ASSERT_EQ(r.code, 0) << r.errors;
    const fs::path picture = kFixtures / "screenshots" / (std::string(f.picture) + ".png");
    // Comes before the stored picture is read, so a new case can be recorded when it has none yet.
    // Only the exact value "1" records.
    if (const char* record = std::getenv("BRAMBLE_RECORD_REPORTS"); record && std::string(record) == "1") {
        fs::copy_file(shot, picture, fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "recorded " << picture.filename();
    }
    Surface got = ReadPng(shot);
    Surface want = ReadPng(picture);
    ASSERT_TRUE(got && want) << IMG_GetError();
    // The loops below index both pictures by the size of `want`, so a mismatch must end the test
    // here.
    ASSERT_EQ(got->w, want->w);
    ASSERT_EQ(got->h, want->h);
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < want->h; ++y) {
        // Rows are stepped by each surface's own pitch, its bytes per row, which may be more than
        // four times the width.
        const auto* a = static_cast<const Uint8*>(got->pixels) + y * got->pitch;
        const auto* b = static_cast<const Uint8*>(want->pixels) + y * want->pitch;
        // `x` counts bytes, so x = 40 is pixel 10. Alpha, at x + 3, is not compared.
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
                             // GoogleTest allows only letters, digits and underscores here:
                             // "1-1-frame400" becomes "1_1_frame400". Names must differ between
                             // cases.
                             std::string name = param.param.picture;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
