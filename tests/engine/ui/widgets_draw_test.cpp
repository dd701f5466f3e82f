/*
 * Draws interface elements into captured frames and compares single pixels with the colour
 * expected there. Each test builds its elements with Panel or by hand, runs DrawFrame, which
 * requests a capture before the frame, and reads points with PixelAt. The picture is 1700 x 960,
 * with the canvas centre at (850, 480) and y growing downward. Elements stay in place between
 * draws, so a step that changes one must draw again before it reads.
 */
#include "engine/core/assets.h"
#include "engine/render/font.h"
#include "engine/render/register_render.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "ui_scene.h"

namespace engine::testing {
namespace {

// Black is also what a pixel shows where nothing was drawn.
constexpr Color kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1};

TEST_F(UiScene, FillAmountHalfDrawsHalfByEachMethod) {
    struct Case {
        FillMethod method;
        int origin;
        Vec2 filled, empty;  // canvas offsets from the image centre
    };
    // Each point lies in the middle of one half of the 200 x 100 image, well clear of the dividing
    // line. The other origin of the same method swaps the two points.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, {-50, 0}, {50, 0}},  // from the left
        {FillMethod::Horizontal, 1, {50, 0}, {-50, 0}},  // from the right
        {FillMethod::Vertical, 0, {0, -25}, {0, 25}},    // from the bottom
        {FillMethod::Vertical, 1, {0, 25}, {0, -25}},    // from the top
        {FillMethod::Radial360, 0, {-50, 0}, {50, 0}},   // clockwise from the bottom: the left half
        {FillMethod::Radial360, 2, {50, 0}, {-50, 0}},   // clockwise from the top: the right half
    };
    Image& bar = Panel("bar", {0, 0}, {200, 100});
    bar.sprite = Sprite::Solid("white", 8, 8, kWhite);
    bar.type = ImageType::Filled;
    bar.fillAmount = 0.5f;
    for (const Case& c : cases) {
        bar.fillMethod = c.method;
        bar.fillOrigin = c.origin;
        DrawFrame();
        EXPECT_TRUE(
            Is(renderer.PixelAt(static_cast<int>(Screen(c.filled).x), static_cast<int>(Screen(c.filled).y)),
               kWhite))
            << static_cast<int>(c.method) << "/" << c.origin;
        EXPECT_TRUE(
            Is(renderer.PixelAt(static_cast<int>(Screen(c.empty).x), static_cast<int>(Screen(c.empty).y)),
               kBlack))
            << static_cast<int>(c.method) << "/" << c.origin;
    }
    // Full and empty, and out-of-range values clamped.
    bar.fillMethod = FillMethod::Horizontal;
    bar.fillOrigin = 0;
    bar.fillAmount = 1.7f;
    DrawFrame();
    // The image ends at x 950, so 945 is lit only when the bar is nearly full: 1.7 has to act as
    // 1.
    EXPECT_TRUE(Is(renderer.PixelAt(850 + 95, 480), kWhite));
    bar.fillAmount = -1;
    DrawFrame();
    // Filling from the left would light 755 almost first, so black here means that -1 acts as 0.
    EXPECT_TRUE(Is(renderer.PixelAt(850 - 95, 480), kBlack));
}

TEST_F(UiScene, AnchorsPivotAndLocalPositionPlaceElements) {
    // A strip stretched along the top edge, 80 high, hanging from it.
    GameObject& top = engine.CreateObject("top", &canvas->transform());
    auto& rt = top.AddComponent<RectTransform>();
    rt.anchorMin = {0, 1};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 1};
    rt.sizeDelta = {-100, 80};  // 50 short of each side
    top.AddComponent<Image>().color = kWhite;
    // A banner moved by its local position, as a tween would.
    Image& banner = Panel("banner", {0, -300}, {400, 60}, {0, 1, 0, 1});
    DrawFrame();
    // The strip is 1700 - 100 = 1600 wide and spans x 50 to 1650, y 0 to 80. The three probes lie
    // 10 inside its left edge, 10 outside it and 5 below its bottom.
    EXPECT_TRUE(Is(renderer.PixelAt(60, 5), kWhite));
    EXPECT_TRUE(Is(renderer.PixelAt(40, 5), kBlack));
    EXPECT_TRUE(Is(renderer.PixelAt(850, 85), kBlack));
    EXPECT_TRUE(Is(renderer.PixelAt(850, 780), {0, 1, 0, 1}));
    // At -529 the 60 high banner is centred on screen y 1009 and starts at 979, past the end of
    // the 960 high picture.
    banner.transform().SetLocalPosition({0, -529, 0});
    DrawFrame();
    EXPECT_TRUE(Is(renderer.PixelAt(850, 780), kBlack));
    EXPECT_EQ(rt.RectSize(), (Vec2{1600, 80}));
}

TEST_F(UiScene, LaterSiblingsAndHigherCanvasesDrawOnTop) {
    Panel("back", {0, 0}, {300, 300}, {1, 0, 0, 1});
    Panel("front", {0, 0}, {100, 100}, {0, 0, 1, 1});
    DrawFrame();
    EXPECT_TRUE(Is(renderer.PixelAt(850, 480), {0, 0, 1, 1}));
    // 120 is beyond the front panel's half width of 50 but within the back panel's 150.
    EXPECT_TRUE(Is(renderer.PixelAt(850 + 120, 480), {1, 0, 0, 1}));
    auto& over = engine.CreateObject("Popup Canvas").AddComponent<Canvas>();
    over.sortingOrder = 5;
    Panel("popup", {0, 0}, {50, 50}, {0, 1, 0, 1}, &over.transform());
    canvas->sortingOrder = 1;  // still below the popup canvas, though created first
    DrawFrame();
    EXPECT_TRUE(Is(renderer.PixelAt(850, 480), {0, 1, 0, 1}));
}

TEST_F(UiScene, MaskClipsChildrenToItsRectangle) {
    Image& view = Panel("view", {0, 0}, {200, 200}, kBlack);
    view.gameObject().AddComponent<RectMask2D>();
    Panel("long", {0, 0}, {100, 600}, kWhite, &view.transform());
    DrawFrame();
    // The view reaches 100 above the centre and the child 300, so 90 is inside both and 150 only
    // inside the child. The view is black, so white can come only from the child.
    EXPECT_TRUE(Is(renderer.PixelAt(850, 480 - 90), kWhite));
    EXPECT_TRUE(Is(renderer.PixelAt(850, 480 - 150), kBlack));
}

TEST_F(UiScene, TextRendersGlyphPixelsInsideItsRectangle) {
    Assets::SetContentRoot(BRAMBLE_SOURCE_DIR "/content");
    RegisterRenderComponents();
    GameObject& o = engine.CreateObject("label", &canvas->transform());
    o.AddComponent<RectTransform>().sizeDelta = {400, 100};
    auto& text = o.AddComponent<Text>();
    text.text = "Loading: 50%";
    text.fontSize = 40;
    text.alignment = TextAnchor::MiddleCenter;
    text.color = {1, 1, 0, 1};
    DrawFrame();
    // Red alone tells text from background: the yellow text has red 1, the black behind it 0. The
    // right and bottom limits are exclusive.
    auto countLit = [&](int x0, int y0, int x1, int y1) {
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) lit += renderer.PixelAt(x, y).r > 0.5f;
        return lit;
    };
    // The box is the text's own rectangle, 400 x 100 around (850, 480). The strips checked below
    // start 10 pixels to either side of it and take the full height.
    int inside = countLit(650, 430, 1050, 530);
    EXPECT_GT(inside, 300);
    EXPECT_EQ(countLit(0, 0, 640, 960), 0);
    EXPECT_EQ(countLit(1060, 0, 1700, 960), 0);
    // A longer text lights more.
    text.text = "Loading: 100% done";
    DrawFrame();
    EXPECT_GT(countLit(650, 430, 1050, 530), inside);
    ClearTextCache();
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST_F(UiScene, AnImageCoveringTheWholeScreenDraws) {
    // The software renderer cannot fill one huge textured triangle: big quads go in pieces.
    Image& dim = Panel("dim", {0, 0}, {1700, 960});
    dim.sprite = Sprite::Solid("white", 8, 8, kWhite);
    dim.color = {0, 0, 1, 1};
    DrawFrame();
    // Two points near opposite corners, the centre and one off to the side, so that a piece left
    // out there would show as black.
    for (Vec2 p : {Vec2{2, 2}, Vec2{850, 480}, Vec2{1697, 957}, Vec2{1200, 100}})
        EXPECT_TRUE(Is(renderer.PixelAt(static_cast<int>(p.x), static_cast<int>(p.y)), {0, 0, 1, 1}))
            << p.x << "," << p.y;
}

}  // namespace
}  // namespace engine::testing
