// What the renderer leaves out of a frame: the empty cells of large pictures, what lies under
// opaque ones, a black fade (folded into the colours) and, while the world is held still, the
// world itself (shown from one picture).
#include <SDL.h>

#include "engine/render/draw_list.h"
#include "headless_scene.h"

namespace engine::testing {
namespace {

constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1};
constexpr int kCx = 850, kCy = 480;  // screen centre = world origin
constexpr double kScreen = 1700.0 * 960.0;

// A 512 x 512 picture: its top half clear, its bottom half opaque white, with a soft (half
// transparent) 8-texel strip at the left of rows 304..319 (one cell of 16 texels).
std::shared_ptr<Sprite> HalfPicture() {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 512, 512, 32, SDL_PIXELFORMAT_RGBA32));
    for (int y = 0; y < 512; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < 512; ++x) {
            Uint8 a = y < 256 ? 0 : (y >= 304 && y < 320 && x < 8) ? 128 : 255;
            row[x] = SDL_MapRGBA(s->format, 255, 255, 255, a);
        }
    }
    return std::make_shared<Sprite>("half", std::move(s), 100.0f);
}

TEST(SpritePieces, ALargePictureIsKeptAsItsOpaqueAndItsMixedRectanglesWithoutItsClearCells) {
    auto half = HalfPicture();
    auto pieces = half->Pieces();
    ASSERT_TRUE(pieces);
    const int k = Sprite::kPieceCell;
    long opaque = 0, mixed = 0;
    for (const Sprite::Piece& p : *pieces) {
        // The clear half is left out but for its last row of cells, which a smooth stretch of
        // the lower half's edge samples into.
        EXPECT_GE(p.y, 256 - k) << "a piece in the clear half";
        (p.opaque ? opaque : mixed) += static_cast<long>(p.w) * p.h;
    }
    // Mixed: the two rows of cells along the edge, and the soft strip's cell with the cells above
    // and below it (their edge texels are sampled with it); every other cell of the lower half
    // is opaque.
    const long cell = static_cast<long>(k) * k, row = 512 / k;
    EXPECT_EQ(mixed, (2 * row + 3) * cell);
    EXPECT_EQ(opaque, 512L * 256 - (row + 3) * cell);
    // A small picture is drawn whole.
    EXPECT_FALSE(Sprite::Solid("small", 100, 100, {1, 1, 1, 1})->Pixels() == nullptr);
    EXPECT_FALSE(Sprite::Solid("small", 100, 100, {1, 1, 1, 1})->Pieces());
}

TEST_F(HeadlessScene, ALargePictureWritesOnlyItsVisiblePixelsAndLooksAsItWould) {
    camera->backgroundColor = {0, 0, 1, 1};
    auto& r = Square({0, 0, 0}, kRed);
    r.sprite = HalfPicture();
    r.sprite->Pixels();
    DrawFrame();
    const DrawStats& s = renderer.lastDrawStats();
    // 96 screen pixels per unit, the picture 5.12 units a side: its lower half and one row of
    // cells above it.
    const double side = 5.12 * 96;
    EXPECT_NEAR(s.pixels - kScreen, side * side / 2 + side * Sprite::kPieceCell * 0.96, side * 4);
    EXPECT_EQ(s.drawn, 1);
    EXPECT_TRUE(Near(renderer.PixelAt(kCx, kCy + 100), kRed));                            // the opaque half
    EXPECT_TRUE(Near(renderer.PixelAt(kCx, kCy - 100), {0, 0, 1, 1}));                    // the clear half
    EXPECT_TRUE(Near(renderer.PixelAt(kCx - 243, kCy + 53), {0.5f, 0, 0.5f, 1}, 0.03f));  // the soft strip
}

TEST_F(HeadlessScene, WhatAnOpaquePictureHidesIsNotDrawn) {
    Square({0, 0, 0}, kRed, "Background");          // wholly under the green one
    Square({2, 0, 0}, kRed, "Background");          // half under it
    Square({0, 0, 0}, kGreen, "Foreground", 0, 3);  // 3 units a side
    DrawFrame();
    const DrawStats& s = renderer.lastDrawStats();
    const double unit = 96.0 * 96.0;
    EXPECT_EQ(s.culled, 1);
    EXPECT_NEAR(s.pixels, kScreen + 9 * unit + unit, unit * 0.05);
    EXPECT_TRUE(Near(renderer.PixelAt(kCx, kCy), kGreen));
    EXPECT_TRUE(Near(renderer.PixelAt(kCx + 2 * 96 + 20, kCy), kRed));
}

// Darkens the whole screen by half each frame, as the screen fader does.
class HalfFade : public Component {
  public:
    void OnGUI() override { DrawRectOnScreen({0, 0, 1700, 960}, {0, 0, 0, 0.5f}, -100); }
};

TEST_F(HeadlessScene, ABlackFadeOverTheScreenDarkensEverythingWithoutBeingDrawn) {
    camera->backgroundColor = {0, 0, 1, 1};
    Square({0, 0, 0}, kRed);
    DrawFrame();
    const double plain = renderer.lastDrawStats().pixels;
    engine.CreateObject("fade").AddComponent<HalfFade>();
    DrawFrame();
    EXPECT_EQ(renderer.lastDrawStats().pixels, plain);
    EXPECT_TRUE(Near(renderer.PixelAt(kCx, kCy), {0.5f, 0, 0, 1}));
    EXPECT_TRUE(Near(renderer.PixelAt(10, 10), {0, 0, 0.5f, 1}));
}

TEST_F(HeadlessScene, AHeldWorldIsDrawnOnceAndShownAsItWasUntilLetGo) {
    camera->backgroundColor = {0, 0, 1, 1};
    auto& square = Square({0, 0, 0}, kRed);
    int holder = 0;
    HoldWorldStill(&holder, true);
    DrawFrame();
    EXPECT_TRUE(renderer.lastDrawStats().stillDrawn);
    EXPECT_TRUE(Near(renderer.PixelAt(kCx, kCy), kRed));
    // Moved while held: the picture stays as it was, and costs one copy of the screen.
    square.transform().SetPosition({4, 0, 0});
    DrawFrame();
    EXPECT_FALSE(renderer.lastDrawStats().stillDrawn);
    EXPECT_EQ(renderer.lastDrawStats().pixels, kScreen);
    EXPECT_TRUE(Near(renderer.PixelAt(kCx, kCy), kRed));
    HoldWorldStill(&holder, false);
    DrawFrame();
    EXPECT_TRUE(Near(renderer.PixelAt(kCx, kCy), {0, 0, 1, 1}));
    EXPECT_TRUE(Near(renderer.PixelAt(kCx + 4 * 96, kCy), kRed));
    EXPECT_EQ(renderer.drawTotals().stills, 1);
}

}  // namespace
}  // namespace engine::testing
