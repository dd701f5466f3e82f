#include "engine/ui/text.h"

#include <array>
#include <cmath>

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
    return static_cast<int>(a) / 3;
}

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

void Text::Draw(const UiLayout& layout, int canvasOrder, std::optional<Rect> clip) const {
    Color c = DrawColor();
    if (text.empty() || c.a <= 0 || fontSize <= 0) return;
    Font* f = font ? font.get() : DefaultFont();
    if (!f) return;
    // Render at the size the text appears on screen, so it stays sharp at any window size.
    const UiMatrix& m = layout.toCanvas;
    float elementScale = std::sqrt(m.a * m.a + m.b * m.b);
    float k = CanvasScale() * elementScale;  // screen pixels per local unit
    if (k <= 0) return;
    int pixelSize = static_cast<int>(std::lround(static_cast<float>(fontSize) * k));
    if (pixelSize < 1) return;
    Rect r = layout.LocalRect();
    int wrap = horizontalOverflow == HorizontalWrapMode::Wrap ? static_cast<int>(std::lround(r.w * k)) : 0;
    // An outline is drawn into the text's picture: a few pixels round it, the letters where they
    // would be without it.
    const bool outlined = outlineWidth > 0 && outlineColor.a > 0;
    const int pad = outlined ? std::max(1, static_cast<int>(std::lround(outlineWidth * k))) : 0;
    auto sprite = outlined ? OutlinedTextSprite(*f, pixelSize, text, std::max(wrap, 0), Column(alignment), c,
                                                outlineColor, pad)
                           : TextSprite(*f, pixelSize, text, std::max(wrap, 0), Column(alignment));
    if (!sprite) return;
    const float padLocal = static_cast<float>(pad) / k;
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
    static constexpr std::array<int, 6> kQuad{0, 1, 2, 0, 2, 3};
    const float x0 = x - padLocal, y0 = y - padLocal, x1 = x + w + padLocal, y1 = y + h + padLocal;
    // The outlined picture has its colours; only the text's alpha tints it.
    const Color col = outlined ? Color{1, 1, 1, c.a} : c;
    const std::array<Vertex, 4> v{Vertex{m.Apply({x0, y0}), col, {0, 1}}, Vertex{m.Apply({x0, y1}), col, {0, 0}},
                                  Vertex{m.Apply({x1, y1}), col, {1, 0}}, Vertex{m.Apply({x1, y0}), col, {1, 1}}};
    DrawUiGeometry(v, kQuad, sprite.get(), canvasOrder, clip);
}

void FieldTraits<TextAnchor>::Read(const nlohmann::json& j, TextAnchor& out, LoadContext& ctx,
                                   std::string_view f) {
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
