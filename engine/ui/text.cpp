/*
 * Turns a string into a picture of its letters and places that picture in the element's rectangle.
 * Place does the shared work: it picks the font and pixel size, wraps or shrinks the text, and
 * returns the sprite with its position in local units. Draw calls it at screen resolution and
 * submits one textured quad, while DrawnBounds calls it at reference resolution without the
 * outline and returns canvas bounds. A Placed with a null sprite means there is nothing to draw,
 * and both callers check for it. The readers at the end turn content strings into the enums.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/render/screen.h"
#include "engine/render/sprite.h"

namespace engine {

namespace {

TextAlign Column(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::MiddleLeft:
        case TextAnchor::LowerLeft:
            return TextAlign::Left;
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter:
            return TextAlign::Center;
        default:
            return TextAlign::Right;
    }
}

// 0 = top, 1 = middle, 2 = bottom.
int Row(TextAnchor a) {
    // Relies on TextAnchor listing three columns per row, top row first: MiddleRight is 5, and 5 /
    // 3 gives row 1.
    return static_cast<int>(a) / 3;
}

// Keeps one font loaded and reloads it when defaultFontName changes. After a failed load the font
// stays null, so the next call tries again. The static pointer owns the font; callers only borrow
// it.
Font* DefaultFont() {
    static std::shared_ptr<Font> font;
    static std::string loadedName;
    if (!font || loadedName != Text::defaultFontName) {
        std::string error;
        font = Assets::Load<Font>(Text::defaultFontName, error);
        loadedName = Text::defaultFontName;
        if (!font) Log::Error(error);
    }
    return font.get();
}

}  // namespace

Text::Placed Text::Place(const UiLayout& layout, float k, const Color* fill) const {
    Placed out;
    if (text.empty() || fontSize <= 0 || k <= 0) return out;
    Font* f = font ? font.get() : DefaultFont();
    if (!f) return out;
    // Glyphs are made at whole pixel sizes: fontSize 14 at k = 1.25 is 17.5, rounded to 18. A
    // scale so small that this rounds to 0 draws nothing.
    int pixelSize = static_cast<int>(std::lround(static_cast<float>(fontSize) * k));
    if (pixelSize < 1) return out;
    Rect r = layout.LocalRect();
    const int width = static_cast<int>(std::lround(r.w * k));
    // 0 means no wrapping. Best fit needs that too, since it compares the full width of the
    // unwrapped lines with the rectangle.
    int wrap = horizontalOverflow == HorizontalWrapMode::Wrap && !bestFit ? width : 0;
    // An outline is drawn into the text's picture: a few pixels round it, the letters where they
    // would be without it.
    const bool outlined = fill && outlineWidth > 0 && outlineColor.a > 0;
    // At least one pixel, so a thin outline does not vanish at small scales.
    const int pad = outlined ? std::max(1, static_cast<int>(std::lround(outlineWidth * k))) : 0;
    auto make = [&](int size, int wrapAt) {
        return outlined
                   ? OutlinedTextSprite(*f, size, text, wrapAt, Column(alignment), *fill, outlineColor, pad)
                   : TextSprite(*f, size, text, wrapAt, Column(alignment));
    };
    auto sprite = make(pixelSize, std::max(wrap, 0));
    if (sprite && bestFit && sprite->width - 2 * pad > width && width > 0) {
        // Smaller until the widest line fits (glyph widths do not scale exactly with the size).
        int size = pixelSize * width / (sprite->width - 2 * pad);
        while (size >= 1) {
            sprite = make(size, 0);
            if (!sprite || sprite->width - 2 * pad <= width) break;
            --size;
        }
        // Not even one pixel fits, so nothing is drawn.
        if (size < 1) return out;
    }
    if (!sprite) return out;
    const float padLocal = static_cast<float>(pad) / k;
    // Back to local units, letters only, so an outline does not shift the alignment: a 208 pixel
    // picture with pad 4 at k = 2 gives 104 - 4 = 100.
    float w = static_cast<float>(sprite->width) / k - 2 * padLocal,
          h = static_cast<float>(sprite->height) / k - 2 * padLocal;
    float x = r.x, y = r.y;
    switch (Column(alignment)) {
        case TextAlign::Left:
            break;
        case TextAlign::Center:
            x = r.x + (r.w - w) / 2;
            break;
        case TextAlign::Right:
            x = r.x + r.w - w;
            break;
    }
    // y points up and r.y is the bottom edge, so the top row subtracts the height and the bottom
    // row keeps y as it is.
    switch (Row(alignment)) {
        case 0:
            y = r.y + r.h - h;
            break;
        case 1:
            y = r.y + (r.h - h) / 2;
            break;
        default:
            break;
    }
    out = {std::move(sprite), x, y, w, h, padLocal, outlined};
    return out;
}

Rect Text::DrawnBounds(const UiLayout& layout) const {
    const UiMatrix& m = layout.toCanvas;
    // Length of the local x axis on the canvas, which is the element's scale whatever its
    // rotation: a quarter turn at scale 2 has a = 0, b = 2 and gives 2.
    const float k = std::sqrt(m.a * m.a + m.b * m.b);
    Placed p = Place(layout, k, nullptr);
    if (!p.sprite) {
        Vec2 at = m.Apply({0, 0});
        return {at.x, at.y, 0, 0};
    }
    // A wrapped picture is as wide as the rectangle; a text that makes one line of it covers
    // only its own width there, placed by the alignment.
    Font* f = font ? font.get() : DefaultFont();
    if (f && horizontalOverflow == HorizontalWrapMode::Wrap && !bestFit &&
        text.find('\n') == std::string::npos) {
        const int pixelSize = static_cast<int>(std::lround(static_cast<float>(fontSize) * k));
        auto line = TextSprite(*f, pixelSize, text, 0, Column(alignment));
        if (line && static_cast<float>(line->width) / k <= p.w && line->height == p.sprite->height) {
            const float w = static_cast<float>(line->width) / k;
            if (Column(alignment) == TextAlign::Center) p.x += (p.w - w) / 2;
            if (Column(alignment) == TextAlign::Right) p.x += p.w - w;
            p.w = w;
        }
    }
    // Starts inside out so the first corner replaces all four limits; every corner is tested
    // because rotation can make any of them the extreme.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vec2 c : {Vec2{p.x, p.y}, Vec2{p.x + p.w, p.y}, Vec2{p.x, p.y + p.h}, Vec2{p.x + p.w, p.y + p.h}}) {
        Vec2 q = m.Apply(c);
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void Text::Draw(const UiLayout& layout, int canvasOrder, std::optional<Rect> clip) const {
    Color c = DrawColor();
    if (text.empty() || c.a <= 0 || fontSize <= 0) return;
    // Render at the size the text appears on screen, so it stays sharp at any window size.
    const UiMatrix& m = layout.toCanvas;
    float elementScale = std::sqrt(m.a * m.a + m.b * m.b);
    float k = CanvasScale() * elementScale;  // screen pixels per local unit
    Placed placed = Place(layout, k, &c);
    if (!placed.sprite) return;
    // The quad grows by the padding to match the whole picture; without this the outline would be
    // squeezed into the letters' rectangle.
    const float x0 = placed.x - placed.pad, y0 = placed.y - placed.pad;
    const float x1 = placed.x + placed.w + placed.pad, y1 = placed.y + placed.h + placed.pad;
    // The outlined picture has its colours; only the text's alpha tints it.
    const Color col = placed.outlined ? Color{1, 1, 1, c.a} : c;
    static constexpr std::array<int, 6> kQuad{0, 1, 2, 0, 2, 3};
    // Lower-left, upper-left, upper-right, lower-right; texture v runs downwards, so the lower
    // corners take v = 1.
    const std::array<Vertex, 4> v{
        Vertex{m.Apply({x0, y0}), col, {0, 1}}, Vertex{m.Apply({x0, y1}), col, {0, 0}},
        Vertex{m.Apply({x1, y1}), col, {1, 0}}, Vertex{m.Apply({x1, y0}), col, {1, 1}}};
    DrawUiGeometry(v, kQuad, placed.sprite.get(), canvasOrder, clip);
}

void FieldTraits<TextAnchor>::Read(const nlohmann::json& j, TextAnchor& out, LoadContext& ctx,
                                   std::string_view f) {
    // Must stay in the order of TextAnchor, because the index found is cast straight to the enum.
    static const char* names[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                  "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
    for (int i = 0; i < 9; ++i)
        if (j == names[i]) {
            out = static_cast<TextAnchor>(i);
            return;
        }
    ctx.Fail(f, "a text anchor such as \"MiddleCenter\"", j);
}

void FieldTraits<HorizontalWrapMode>::Read(const nlohmann::json& j, HorizontalWrapMode& out, LoadContext& ctx,
                                           std::string_view f) {
    if (j == "Wrap")
        out = HorizontalWrapMode::Wrap;
    else if (j == "Overflow")
        out = HorizontalWrapMode::Overflow;
    else
        ctx.Fail(f, "\"Wrap\" or \"Overflow\"", j);
}

}  // namespace engine
