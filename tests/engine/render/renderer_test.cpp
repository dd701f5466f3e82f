#include <SDL_image.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/render/draw_list.h"
#include "engine/render/font.h"
#include "engine/render/screen.h"
#include "engine/render/tile_chunk_renderer.h"
#include "headless_scene.h"
#include "tests/support/temp_folder.h"

namespace engine::testing {
namespace {

constexpr Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1};
// With the default picture size, world (x, y) lands at pixel (850 + 96x, 480 - 96y).
constexpr int kCx = 850, kCy = 480;  // screen centre = world origin

using DrawOrder = HeadlessScene;

// The cases share one engine, so each must remove its squares before the next begins.
TEST_F(DrawOrder, LaterLayerOrHigherOrderIsOnTopWhateverTheCreationOrder) {
    struct Case {
        const char* firstLayer;
        int firstOrder;
        const char* secondLayer;
        int secondOrder;
        bool firstOnTop;
    };
    const Case cases[] = {
        {"Foreground", 0, "Background", 0, true},    // layer beats creation order
        {"Background", 5, "Foreground", -5, false},  // layer beats order
        {"Default", 3, "Default", 1, true},          // same layer: order decides
        {"Default", 0, "Default", 0, false},         // a tie: the later submission is on top
    };
    for (const Case& c : cases) {
        auto& first = Square({0, 0, 0}, kRed, c.firstLayer, c.firstOrder);
        // The 0.2 unit shift is 19 pixels: the first square spans x 802 to 898 and the second 821
        // to 917. So 860 lies in both, 810 only in the first and 910 only in the second.
        auto& second = Square({0.2f, 0, 0}, kBlue, c.secondLayer, c.secondOrder);
        DrawFrame();
        EXPECT_TRUE(Near(renderer.PixelAt(kCx + 10, kCy), c.firstOnTop ? kRed : kBlue))
            << c.firstLayer << "/" << c.firstOrder << " vs " << c.secondLayer << "/" << c.secondOrder;
        // Each square still shows where the other does not cover it.
        EXPECT_TRUE(Near(renderer.PixelAt(kCx - 40, kCy), kRed));
        EXPECT_TRUE(Near(renderer.PixelAt(kCx + 60, kCy), kBlue));
        engine.Destroy(&first.gameObject());
        engine.Destroy(&second.gameObject());
        // No capture is requested here, so this tick moves the engine on after the two Destroy
        // calls without drawing a picture.
        engine.Tick(1.0f / 60);
    }
}

TEST_F(DrawOrder, UnknownLayerDrawsInDefaultWithOneWarning) {
    Log::BeginCapture();
    Square({0, 0, 0}, kRed, "Background");
    Square({0, 0, 0}, kBlue, "No Such Layer");
    Square({0, 0, 0}, kGreen, "Foreground");
    DrawFrame();
    // The second frame would add another warning if the layer were reported on each draw rather
    // than once.
    DrawFrame();
    // Background < Default (where the unknown layer went) < Foreground.
    EXPECT_TRUE(Near(renderer.PixelAt(kCx, kCy), kGreen));
    int warnings = 0;
    // Each captured line that holds the layer name adds 1, since the bool converts to an int.
    for (auto& line : Log::Captured()) warnings += line.find("No Such Layer") != std::string::npos;
    Log::EndCapture();
    EXPECT_EQ(warnings, 1);
    // Index 1 is "Default" in the fixture's list of Background, Default, Foreground.
    EXPECT_EQ(SortingLayerIndex("No Such Layer"), 1);
}

// The centre pixel lies under all three items: the 4-unit red square, the full-screen blue sheet
// and the green rectangle spanning 800 to 900 by 400 to 500. Blue can win only if depth -1000
// beats depth 0 and the world square's order of 100 counts for nothing against immediate items.
TEST_F(DrawOrder, ImmediateItemsCoverTheWorldAndLowerDepthIsOnTop) {
    Square({0, 0, 0}, kRed, "Foreground", 100, 4);
    auto sheet = Sprite::Solid("sheet", 4, 4, {1, 1, 1, 1});
    struct Fader : Component {
        std::shared_ptr<Sprite> sheet;
        void OnGUI() override {
            DrawTextureOnScreen(*sheet, {0, 0, 1700, 960}, {0, 0, 1, 1}, -1000);
            DrawRectOnScreen({800, 400, 100, 100}, {0, 1, 0, 1}, 0);  // drawn first despite coming later
        }
    };
    engine.CreateObject("fader").AddComponent<Fader>().sheet = sheet;
    DrawFrame();
    EXPECT_TRUE(Near(renderer.PixelAt(kCx, kCy), kBlue));
}

TEST_F(HeadlessScene, ImmediateTextLightsPixelsOnlyInsideItsRectangle) {
    std::string error;
    auto font = Font::Load(BRAMBLE_SOURCE_DIR "/content/fonts/Comfortaa-Bold.ttf", "Comfortaa-Bold", error);
    ASSERT_TRUE(font) << error;
    struct Label : Component {
        Font* font = nullptr;
        void OnGUI() override {
            DrawTextOnScreen(*font, 32, "Ad loaded", {600, 300, 500, 60}, {1, 1, 1, 1}, 0, TextAlign::Center);
        }
    };
    // The component only borrows the font, so the frame must be drawn while the local `font` still
    // owns it.
    engine.CreateObject("label").AddComponent<Label>().font = font.get();
    DrawFrame();
    int inside = 0, outside = 0;
    // The scan reaches 50 pixels past the rectangle at the sides and 20 above and below, so text
    // that spills over is counted as outside. The 0.5 threshold leaves out faint edge pixels.
    for (int y = 280; y < 380; ++y)
        for (int x = 550; x < 1150; ++x) {
            bool lit = renderer.PixelAt(x, y).r > 0.5f;
            bool in = x >= 600 && x < 1100 && y >= 300 && y < 360;
            (in ? inside : outside) += lit;
        }
    // A loose lower bound: it proves that text was drawn without fixing the exact shape of the
    // glyphs.
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
    // Runs before `font` goes out of scope at the end of the test; keep that order.
    ClearTextCache();
}

TEST(TextPictures, AScoreThatKeepsChangingLeavesABoundedCacheAndTheTextsInUseStay) {
    std::string error;
    auto font = Font::Load(BRAMBLE_SOURCE_DIR "/content/fonts/Comfortaa-Bold.ttf", "Comfortaa-Bold", error);
    ASSERT_TRUE(font) << error;
    ClearTextCache();
    // A menu's worth of labels, asked for again with every new score, as a frame would.
    std::vector<std::shared_ptr<const Sprite>> labels;
    for (int i = 0; i < 40; ++i)
        labels.push_back(TextSprite(*font, 40, "Label " + std::to_string(i), 0, TextAlign::Left));
    size_t most = 0;
    for (int score = 0; score < 3000; score += 10) {
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(TextSprite(*font, 40, "Label " + std::to_string(i), 0, TextAlign::Left),
                      labels[static_cast<size_t>(i)])
                << i;
        ASSERT_TRUE(TextSprite(*font, 54, std::to_string(score), 0, TextAlign::Right));
        most = std::max(most, TextCacheNow().bytes);
    }
    // 300 score pictures were made; few of them stay.
    EXPECT_LE(most, size_t{4} << 20);
    EXPECT_LT(TextCacheNow().pictures, 300u);
    EXPECT_GE(TextCacheNow().pictures, 41u);
    ClearTextCache();
    EXPECT_EQ(TextCacheNow().bytes, 0u);
}

TEST_F(HeadlessScene, SpriteAlphaBlendsOverWhatIsBehind) {
    camera->backgroundColor = {0, 0, 1, 1};
    Square({0, 0, 0}, {1, 0, 0, 0.5f});
    auto& quarter = Square({2, 0, 0}, {1, 1, 1, 0.25f});
    quarter.sortingOrder = 1;
    DrawFrame();
    // Half red over blue gives 0.5 red and 0.5 blue. The white square at 0.25 gives 0.25 red and
    // green, and blue stays 0.25 + 0.75 = 1.
    EXPECT_TRUE(Near(renderer.PixelAt(kCx, kCy), {0.5f, 0, 0.5f, 1}));
    EXPECT_TRUE(Near(renderer.PixelAt(kCx + 192, kCy), {0.25f, 0.25f, 1, 1}));
    EXPECT_TRUE(Near(renderer.PixelAt(kCx + 400, kCy), kBlue));
}

TEST_F(HeadlessScene, SpritesFollowPositionScaleRotationAndPivot) {
    auto& r = Square({-3, 2, 0}, kRed);
    r.transform().SetLocalScale({2, 1, 1});
    DrawFrame();
    // Centre at world (-3, 2) = screen (562, 288); 2 x 1 units = 192 x 96 pixels.
    EXPECT_TRUE(Near(renderer.PixelAt(562 + 90, 288), kRed));
    // The half width is 96 pixels, so 90 is inside and 100 outside; the half height is 48, so 50
    // is outside.
    EXPECT_TRUE(Near(renderer.PixelAt(562 + 100, 288), {0, 0, 0, 1}));
    EXPECT_TRUE(Near(renderer.PixelAt(562, 288 + 50), {0, 0, 0, 1}));
    // A quarter turn stands it up.
    r.transform().SetLocalRotation(90);
    DrawFrame();
    // The half sizes have swapped: 96 pixels vertically and 48 horizontally.
    EXPECT_TRUE(Near(renderer.PixelAt(562, 288 + 90), kRed));
    EXPECT_TRUE(Near(renderer.PixelAt(562 + 90, 288), {0, 0, 0, 1}));
    // Pivot at the lower-left corner: the square grows up and right of its position.
    r.transform().SetLocalRotation(0);
    r.transform().SetLocalScale({1, 1, 1});
    // The sprite is changed in place between frames, so the renderer has to use the new pivot on
    // the next draw.
    r.sprite->pivot = {0, 0};
    DrawFrame();
    // Screen y runs down, so "up and right" is +5 in x and -5 in y.
    EXPECT_TRUE(Near(renderer.PixelAt(562 + 5, 288 - 5), kRed));
    EXPECT_TRUE(Near(renderer.PixelAt(562 - 5, 288 + 5), {0, 0, 0, 1}));
}

TEST_F(HeadlessScene, TiledRendererCoversItsSizeWithCutLastTile) {
    auto& r = Square({0, 0, 0}, kRed);
    r.drawMode = SpriteDrawMode::Tiled;
    r.size = {3.5f, 1};  // from x = -1.75 to 1.75 units
    DrawFrame();
    // A width of 3.5 units is 336 pixels, so the edges are 168 from the centre. Stopping at three
    // whole tiles would end at 144 and miss the samples at 160; a full fourth tile would reach 192
    // and colour the one at 175.
    EXPECT_TRUE(Near(renderer.PixelAt(kCx - 160, kCy), kRed));
    EXPECT_TRUE(Near(renderer.PixelAt(kCx + 160, kCy), kRed));
    EXPECT_TRUE(Near(renderer.PixelAt(kCx + 175, kCy), {0, 0, 0, 1}));
    EXPECT_NEAR(r.Bounds().w, 3.5f, 1e-4f);
}

TEST_F(HeadlessScene, HeadlessDrawsOnlyFramesAskedForAndScreenshotsThem) {
    Square({0, 0, 0}, kGreen);
    engine.Tick(1.0f / 60);
    EXPECT_FALSE(renderer.WillDraw());
    EXPECT_EQ(renderer.LastFrame(), nullptr);
    TempFolder folder("bramble-render");
    auto file = folder / "shot.png";
    EXPECT_FALSE(renderer.Screenshot(file));

    DrawFrame();
    ASSERT_TRUE(renderer.Screenshot(file));
    SurfacePtr back(IMG_Load(file.string().c_str()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->w, 1700);
    EXPECT_EQ(back->h, 960);
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(back.get(), SDL_PIXELFORMAT_RGBA32, 0));
    Uint8 r, g, b, a;
    SDL_GetRGBA(static_cast<Uint32*>(rgba->pixels)[kCy * rgba->pitch / 4 + kCx], rgba->format, &r, &g, &b,
                &a);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(r, 0);
}

class WideWindow : public HeadlessScene {
  protected:
    // The base constructor still forces the 1700:960 aspect, which is narrower than this window,
    // and that is what produces the bars.
    WideWindow() : HeadlessScene({.headless = true, .width = 2000, .height = 960}) {}
};

TEST_F(WideWindow, ForcedAspectLetterboxesTheViewWithBlackBars) {
    camera->backgroundColor = {0, 0, 1, 1};
    Square({0, 0, 0}, kRed);
    DrawFrame();
    EXPECT_EQ(Screen::width(), 2000);
    // The 1700-wide view sits in the middle: bars of 150 pixels each side.
    EXPECT_EQ(camera->PixelRect(), (Rect{150, 0, 1700, 960}));
    // Row 10 is well above the red square, so these samples see only bars and background.
    EXPECT_TRUE(Near(renderer.PixelAt(100, 10), {0, 0, 0, 1}));
    EXPECT_TRUE(Near(renderer.PixelAt(1900, 10), {0, 0, 0, 1}));
    EXPECT_TRUE(Near(renderer.PixelAt(200, 10), kBlue));
    EXPECT_TRUE(Near(renderer.PixelAt(1000, 480), kRed));
    // Screen and world agree through the bars.
    Vec3 w = camera->ScreenToWorldPoint({1000 + 96, 480 - 48, 0});
    // 96 pixels right of the view's centre is 1 unit, and 48 pixels up is half a unit.
    EXPECT_NEAR(w.x, 1, 1e-4f);
    EXPECT_NEAR(w.y, 0.5f, 1e-4f);
    Vec3 s = camera->WorldToScreenPoint({-4, 2, 0});
    EXPECT_NEAR(s.x, 1000 - 4 * 96, 1e-3f);
    EXPECT_NEAR(s.y, 480 - 2 * 96, 1e-3f);
    // Without the forced aspect the view fills the window.
    camera->ResetAspect();
    EXPECT_EQ(camera->PixelRect(), (Rect{0, 0, 2000, 960}));
}

// The box is scaled by the smaller of w / 1700 and h / 960, then centred. For 850 x 960 the scale
// is 0.5, giving 850 x 480 with (960 - 480) / 2 = 240 above and below.
TEST(Letterbox, FitsTheAspectInsideAnyWindow) {
    const float aspect = 1700.0f / 960.0f;
    struct Case {
        float w, h;
        Rect want;
    };
    const Case cases[] = {
        {1700, 960, {0, 0, 1700, 960}},     // exact
        {3400, 1920, {0, 0, 3400, 1920}},   // same shape, larger
        {1920, 960, {110, 0, 1700, 960}},   // wider: bars left and right
        {1700, 1200, {0, 120, 1700, 960}},  // taller: bars top and bottom
        {850, 960, {0, 240, 850, 480}},     // a phone held upright
    };
    for (const Case& c : cases) {
        Rect r = LetterboxRect(aspect, c.w, c.h);
        EXPECT_NEAR(r.x, c.want.x, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(r.y, c.want.y, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(r.w, c.want.w, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(r.h, c.want.h, 0.01f) << c.w << "x" << c.h;
    }
    // Canvas pixels follow the same box; a round trip comes back.
    Screen::SetSize(1920, 960);
    // Canvas y runs up, so (0, 960) is the top left corner of the box, which sits 110 pixels in
    // from the window's left edge.
    Vec2 s = CanvasToScreen({0, 960});
    EXPECT_NEAR(s.x, 110, 0.01f);
    EXPECT_NEAR(s.y, 0, 0.01f);
    Vec2 c = ScreenToCanvas({1000, 300});
    Vec2 back = CanvasToScreen(c);
    EXPECT_NEAR(back.x, 1000, 0.01f);
    EXPECT_NEAR(back.y, 300, 0.01f);
    // The screen size is static state, so the usual one is set again for tests that run later.
    Screen::SetSize(1700, 960);
}

// ---- pixels written, what is left out, batches ---------------------------------------------------

namespace engine::testing {
namespace {

constexpr double kScreen = 1700.0 * 960.0;
constexpr double kUnit = 96.0 * 96.0;  // one world unit squared, in pixels

TEST_F(HeadlessScene, EachFrameCountsThePixelsItWritesAndLeavesOutWhatIsOffScreen) {
    struct Case {
        const char* what;
        Vec3 pos;
        float rotation;
        double pixels;  // beyond the background fill
        bool culled;
    };
    const Case cases[] = {
        {"inside", {0, 0, 0}, 0, kUnit, false},
        {"turned a quarter of a right angle", {0, 0, 0}, 22.5f, kUnit, false},
        {"half over the right edge", {8.854f, 0, 0}, 0, kUnit / 2, false},
        {"a corner over the top left corner", {-8.854f, 5, 0}, 0, kUnit / 4, false},
        {"off to the right", {12, 0, 0}, 0, 0, true},
        {"far below", {0, -40, 0}, 0, 0, true},
    };
    for (const Case& c : cases) {
        auto& r = Square(c.pos, kRed);
        r.transform().SetLocalRotation(c.rotation);
        DrawFrame();
        const DrawStats& s = renderer.lastDrawStats();
        EXPECT_EQ(s.screenPixels, kScreen);
        EXPECT_NEAR(s.pixels - kScreen, c.pixels, kUnit * 0.02) << c.what;
        EXPECT_EQ(s.culled, c.culled ? 1 : 0) << c.what;
        EXPECT_EQ(s.drawn, c.culled ? 0 : 1) << c.what;
        engine.Destroy(&r.gameObject());
        engine.Tick(1.0f / 60);
    }
    // A tiled strip far longer than the view counts only what shows of it.
    auto& strip = Square({0, 0, 0}, kRed);
    strip.drawMode = SpriteDrawMode::Tiled;
    strip.size = {100, 1};
    DrawFrame();
    EXPECT_NEAR(renderer.lastDrawStats().pixels - kScreen, 1700.0 * 96.0, 1700.0 * 96.0 * 0.02);
    EXPECT_TRUE(Near(renderer.PixelAt(5, kCy), kRed));
    EXPECT_TRUE(Near(renderer.PixelAt(1694, kCy), kRed));
}

TEST_F(HeadlessScene, AnOpaqueSkyOverTheViewHidesWhatIsBehindItAndNeedsNoFill) {
    camera->backgroundColor = {0, 0, 1, 1};
    Square({0, 0, 0}, kRed, "Background", -5, 2);  // behind the sky
    auto& sky = Square({0, 0, 0}, kGreen, "Background", 0, 20);
    auto& front = Square({3, 0, 0}, kRed, "Foreground");
    struct Case {
        const char* what;
        float skyAlpha;
        bool transparentCorner;
        double pixels;  // the whole frame
        Color atCentre;
    };
    const Case cases[] = {
        // Nothing under an opaque sky: the sky and the square in front, the screen once and a bit.
        {"opaque", 1, false, kScreen + kUnit, kGreen},
        // A see-through sky shows the fill and the square behind it.
        {"faded", 0.5f, false, 2 * kScreen + 4 * kUnit + kUnit, {0.5f, 0.5f, 0, 1}},
        {"a picture with a clear pixel", 1, true, 2 * kScreen + 4 * kUnit + kUnit, kGreen},
    };
    for (const Case& c : cases) {
        sky.color = {0, 1, 0, c.skyAlpha};
        sky.sprite = Sprite::Solid("sky", 100, 100, {1, 1, 1, 1});
        sky.sprite->pixelsPerUnit = 100 / 20.0f;
        if (c.transparentCorner) {
            SurfacePtr px(SDL_DuplicateSurface(const_cast<SDL_Surface*>(sky.sprite->Pixels().get())));
            static_cast<Uint32*>(px->pixels)[0] = 0;
            sky.sprite = std::make_shared<Sprite>("sky", std::move(px), 100 / 20.0f);
        }
        sky.sprite->Pixels();  // decoded: whether it is opaque is known
        EXPECT_EQ(sky.sprite->opaque(), !c.transparentCorner) << c.what;
        DrawFrame();
        const DrawStats& s = renderer.lastDrawStats();
        EXPECT_NEAR(s.pixels, c.pixels, kUnit * 0.05) << c.what;
        EXPECT_TRUE(Near(renderer.PixelAt(kCx, kCy), c.atCentre)) << c.what;
        EXPECT_TRUE(Near(renderer.PixelAt(kCx + 288, kCy), kRed)) << c.what;  // the square in front
        EXPECT_EQ(s.culled, c.skyAlpha == 1 && !c.transparentCorner ? 1 : 0) << c.what;
    }
    (void)front;
}

TEST_F(WideWindow, AnOpaqueSkyOverTheViewStillLeavesTheBarsBlack) {
    camera->backgroundColor = {0, 0, 1, 1};
    Square({0, 0, 0}, kGreen, "Background", 0, 20).sprite->Pixels();  // decoded: known to be opaque
    for (int frame = 0; frame < 2; ++frame) {  // nothing of the first frame stays in the bars
        DrawFrame();
        EXPECT_TRUE(Near(renderer.PixelAt(100, 10), {0, 0, 0, 1}));
        EXPECT_TRUE(Near(renderer.PixelAt(1900, 950), {0, 0, 0, 1}));
        EXPECT_TRUE(Near(renderer.PixelAt(1000, 480), kGreen));
        EXPECT_NEAR(renderer.lastDrawStats().pixels, 2000.0 * 960.0, 1.0);
    }
}

TEST_F(DrawOrder, AnOpaquePictureOverTheWholeScreenHidesTheWorldAndNeedsNoClear) {
    Square({0, 0, 0}, kRed, "Foreground", 100, 4);
    auto sheet = Sprite::Solid("sheet", 4, 4, {1, 1, 1, 1});
    struct Fader : Component {
        std::shared_ptr<Sprite> sheet;
        float alpha = 1;
        void OnGUI() override { DrawTextureOnScreen(*sheet, {0, 0, 1700, 960}, {0, 0, 1, alpha}, -1000); }
    };
    auto& fader = engine.CreateObject("fader").AddComponent<Fader>();
    fader.sheet = sheet;
    DrawFrame();
    EXPECT_TRUE(Near(renderer.PixelAt(kCx, kCy), kBlue));
    EXPECT_NEAR(renderer.lastDrawStats().pixels, kScreen, 1.0);
    EXPECT_EQ(renderer.lastDrawStats().culled, 1);
    // Half faded, the world shows through it and is drawn again.
    fader.alpha = 0.5f;
    DrawFrame();
    EXPECT_TRUE(Near(renderer.PixelAt(kCx, kCy), {0.5f, 0, 0.5f, 1}));
    EXPECT_NEAR(renderer.lastDrawStats().pixels, 2 * kScreen + 16 * kUnit, kUnit * 0.1);
}

// The batched triangles every window draws through, on the software renderer.
class MeshScene : public HeadlessScene {
  protected:
    MeshScene() : HeadlessScene({.headless = true, .meshesOnSoftware = true}) {}
};

TEST_F(MeshScene, PicturesOfOneTextureInARowGoAsOneBatchInTheirOrder) {
    auto shared = Sprite::Solid("white", 100, 100, {1, 1, 1, 1});
    auto& a = Square({-1, 0, 0}, kRed, "Default", 0);
    auto& b = Square({-0.5f, 0, 0}, kBlue, "Default", 1);
    auto& c = Square({0, 0, 0}, kGreen, "Default", 2);
    for (auto* r : {&a, &b, &c}) r->sprite = shared;
    DrawFrame();
    // The fill, then one batch of three tinted squares, each over the one before.
    EXPECT_EQ(renderer.lastDrawStats().calls, 2);
    EXPECT_EQ(renderer.lastDrawStats().drawn, 3);
    EXPECT_TRUE(Near(renderer.PixelAt(kCx - 130, kCy), kRed));
    EXPECT_TRUE(Near(renderer.PixelAt(kCx - 60, kCy), kBlue));
    EXPECT_TRUE(Near(renderer.PixelAt(kCx + 10, kCy), kGreen));
    // Another texture between them splits the batch and keeps the order.
    b.sprite = Sprite::Solid("other", 100, 100, {1, 1, 1, 1});
    DrawFrame();
    EXPECT_EQ(renderer.lastDrawStats().calls, 4);
    EXPECT_TRUE(Near(renderer.PixelAt(kCx - 60, kCy), kBlue));
    EXPECT_TRUE(Near(renderer.PixelAt(kCx + 10, kCy), kGreen));
}

TEST_F(MeshScene, TurnedMirroredAndFadedPicturesLandAsCopiesDo) {
    // The right half of the picture is blue, the left white.
    SurfacePtr px(SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGBA32));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            static_cast<Uint32*>(px->pixels)[y * px->pitch / 4 + x] =
                x < 50 ? SDL_MapRGBA(px->format, 255, 255, 255, 255)
                       : SDL_MapRGBA(px->format, 0, 0, 255, 255);
    auto half = std::make_shared<Sprite>("half", std::move(px));
    auto& r = Square({0, 0, 0}, {1, 1, 1, 1});
    r.sprite = half;
    DrawFrame();
    EXPECT_TRUE(Near(renderer.PixelAt(kCx - 30, kCy), {1, 1, 1, 1}));
    EXPECT_TRUE(Near(renderer.PixelAt(kCx + 30, kCy), kBlue));
    r.flipX = true;
    DrawFrame();
    EXPECT_TRUE(Near(renderer.PixelAt(kCx - 30, kCy), kBlue));
    EXPECT_TRUE(Near(renderer.PixelAt(kCx + 30, kCy), {1, 1, 1, 1}));
    r.flipX = false;
    r.transform().SetLocalRotation(90);  // counter-clockwise: the blue half goes up
    DrawFrame();
    EXPECT_TRUE(Near(renderer.PixelAt(kCx, kCy - 30), kBlue));
    EXPECT_TRUE(Near(renderer.PixelAt(kCx, kCy + 30), {1, 1, 1, 1}));
    r.color = {1, 0, 0, 0.5f};
    DrawFrame();
    EXPECT_TRUE(Near(renderer.PixelAt(kCx, kCy + 30), {0.5f, 0, 0, 1}));
}

TEST_F(HeadlessScene, FillTilesMeetWithoutSeamsAtAnyLensSize) {
    // A fill of 12 x 3 tiles from x = -6 to 6 and y = -1.5 to 1.5, as a map's layer is drawn.
    GameObject& o = engine.CreateObject("fill");
    auto& fill = o.AddComponent<TileChunkRenderer>();
    fill.sprites = {Sprite::Solid("ground", 100, 100, {1, 1, 1, 1})};
    fill.color = kRed;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 12; ++col)
            fill.tiles.push_back({0, {-5.5f + static_cast<float>(col), -1.0f + static_cast<float>(row), 0}});
    // Lens sizes whose pixels per unit are not whole (a launch widens the lens to 6.2).
    for (float lens : {5.0f, 5.37f, 6.2f, 6.73f, 7.9f}) {
        SCOPED_TRACE(lens);
        camera->orthographicSize = lens;
        DrawFrame();
        const float k = 480.0f / lens;  // pixels per unit
        const int left = static_cast<int>(std::ceil(kCx - 6 * k)) + 1,
                  right = static_cast<int>(kCx + 6 * k) - 1;
        const int top = static_cast<int>(std::ceil(kCy - 1.5f * k)) + 1,
                  bottom = static_cast<int>(kCy + 1.5f * k) - 1;
        int seams = 0;
        for (int y : {top, kCy - static_cast<int>(k / 2), kCy, bottom})
            for (int x = left; x <= right; ++x) seams += !Near(renderer.PixelAt(x, y), kRed);
        for (int x : {left, kCx + static_cast<int>(k / 3), right})
            for (int y = top; y <= bottom; ++y) seams += !Near(renderer.PixelAt(x, y), kRed);
        EXPECT_EQ(seams, 0);
        // Out to whole pixels, not further.
        EXPECT_TRUE(Near(renderer.PixelAt(left - 3, kCy), {0, 0, 0, 1}));
        EXPECT_TRUE(Near(renderer.PixelAt(right + 3, kCy), {0, 0, 0, 1}));
        EXPECT_TRUE(Near(renderer.PixelAt(kCx, top - 3), {0, 0, 0, 1}));
    }
}

}  // namespace
}  // namespace engine::testing

// New textures spread over the frames of a fade that hides the picture.
class SpreadScene : public HeadlessScene {
  protected:
    SpreadScene() : HeadlessScene({.headless = true, .spreadUploads = true}) {}
    struct Fader : Component {
        std::shared_ptr<Sprite> sheet;
        float alpha = 1;
        void OnGUI() override { DrawTextureOnScreen(*sheet, {0, 0, 1700, 960}, {0, 0, 0, alpha}, -1000); }
    };
    // Twelve pictures, a quarter of a frame's share of texels each.
    void Pictures() {
        for (int i = 0; i < 12; ++i) {
            GameObject& o = engine.CreateObject("picture");
            o.transform().SetPosition({-7.0f + 1.2f * static_cast<float>(i), 0, 0});
            auto& r = o.AddComponent<SpriteRenderer>();
            r.sprite = Sprite::Solid("picture " + std::to_string(i), 512, 256, {1, 1, 1, 1}, 512);
        }
    }
    Fader& Fade(float alpha) {
        auto& fader = engine.CreateObject("fader").AddComponent<Fader>();
        fader.sheet = Sprite::Solid("fader", 4, 4, {0, 0, 0, 1});
        fader.sheet->Pixels();  // known to be plain black, as a fader drawn before is
        fader.alpha = alpha;
        return fader;
    }
};

TEST_F(SpreadScene, UnderAFadeThatHidesThePictureNewTexturesAreMadeAShareAFrame) {
    static_assert(Renderer::kTexelsPerHiddenFrame == 4 * 512 * 256);
    Pictures();
    Fader& fader = Fade(0.95f);
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        DrawFrame();
        EXPECT_EQ(renderer.textureCount(), static_cast<size_t>(4 * frame));
        // Under the fade the picture is all but black: the first pictures are there, dark, the
        // last ones wait.
        EXPECT_TRUE(Near(renderer.PixelAt(kCx - 7 * 96, kCy), {0.05f, 0.05f, 0.05f, 1}));
        EXPECT_TRUE(Near(renderer.PixelAt(kCx + 6 * 96, kCy),
                         frame == 3 ? Color{0.05f, 0.05f, 0.05f, 1} : Color{0, 0, 0, 1}));
    }
    DrawFrame();
    EXPECT_EQ(renderer.lastDrawStats().texturesMade, 0);
    EXPECT_EQ(renderer.textureCount(), 12u);
    EXPECT_EQ(renderer.textureBytes(), static_cast<size_t>(12 * 512 * 256 * 4));
    fader.alpha = 0.5f;
    DrawFrame();
    EXPECT_TRUE(Near(renderer.PixelAt(850, 480), {0.5f, 0.5f, 0.5f, 1}));
}

TEST_F(SpreadScene, AFadeThatLetsThePictureShowMakesEveryTextureAtOnce) {
    Pictures();
    Fade(0.8f);  // a fifth of the picture shows
    DrawFrame();
    EXPECT_EQ(renderer.textureCount(), 12u);
}

}  // namespace
}  // namespace engine::testing
