#pragma once

#include <memory>
#include <string>

#include "engine/core/field_traits.h"
#include "engine/render/font.h"
#include "engine/ui/graphic.h"

namespace engine {

/// Where a text block sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

/// Whether long lines wrap at the rectangle's width.
enum class HorizontalWrapMode { Wrap, Overflow };

/// A line or block of text in the element's rectangle. It does not catch the pointer unless
/// raycastTarget is set in content (texts lying over the play field must not eat touches).
class Text : public Graphic {
  public:
    Text() { raycastTarget = false; }

    /// The text (UTF-8; "\n" breaks lines).
    std::string text;
    /// The font; null uses the font named by defaultFontName.
    std::shared_ptr<Font> font;
    /// Size in reference pixels.
    int fontSize = 14;
    /// Placement of the block in the rectangle (lines share the horizontal alignment).
    TextAnchor alignment = TextAnchor::UpperLeft;
    /// Wrap at the rectangle's width, or let lines run past it.
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    /// A line too long for the rectangle's width is drawn smaller, just small enough to fit,
    /// instead of wrapping or running past it (a nine-digit coin total in a panel made for four).
    bool bestFit = false;
    /// Width (reference pixels) of an outline drawn round the letters; 0 draws none. Light
    /// numbers over changing backgrounds read at a glance with a dark outline.
    float outlineWidth = 0;
    /// Colour of the outline (its alpha is multiplied by the text's).
    Color outlineColor{0, 0, 0, 1};

    /// Font used by texts without one.
    static inline std::string defaultFontName = "Comfortaa-Bold";

    /// Submits the text picture placed by alignment.
    void Draw(const UiLayout& layout, int canvasOrder, std::optional<Rect> clip) const override;
    /// Where the text picture lies, in canvas pixels (axis-aligned bounds), when drawn with
    /// `layout` at the reference size: its lines' width and height as placed by alignment, wrap
    /// and best fit; an empty rectangle at the layout's pivot when nothing is drawn.
    Rect DrawnBounds(const UiLayout& layout) const;

  private:
    struct Placed {
        std::shared_ptr<const Sprite> sprite;
        float x = 0, y = 0, w = 0, h = 0;  // the letters, in the element's local units
        float pad = 0;                     // the outline round them in the picture
        bool outlined = false;
    };
    // The picture and its place for `k` screen pixels per local unit; with `fill` (the colour it
    // is drawn in) the picture carries the outline, without it the letters alone.
    Placed Place(const UiLayout& layout, float k, const Color* fill) const;
};

template <>
struct FieldTraits<TextAnchor> {
    static void Read(const nlohmann::json& j, TextAnchor& out, LoadContext& ctx, std::string_view f);
};
template <>
struct FieldTraits<HorizontalWrapMode> {
    static void Read(const nlohmann::json& j, HorizontalWrapMode& out, LoadContext& ctx, std::string_view f);
};

}  // namespace engine
