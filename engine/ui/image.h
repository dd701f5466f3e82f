#pragma once

#include <memory>

#include "engine/core/field_traits.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace engine {

/// How an image covers its rectangle.
enum class ImageType {
    Simple,  ///< the whole sprite stretched over the rectangle
    Filled,  ///< only `fillAmount` of it, by `fillMethod` (bars, timers)
};

/// How a filled image grows.
enum class FillMethod {
    Horizontal,  ///< origin 0 = from the left, 1 = from the right
    Vertical,    ///< origin 0 = from the bottom, 1 = from the top
    Radial360,   ///< a sweep about the centre; origin 0 = bottom, 1 = right, 2 = top, 3 = left
};

/// A sprite (or a plain colour when there is none) drawn over the element's rectangle.
class Image : public Graphic {
  public:
    /// The picture; a null sprite draws a plain `color` rectangle.
    std::shared_ptr<Sprite> sprite;
    /// Simple or filled.
    ImageType type = ImageType::Simple;
    /// How a filled image grows.
    FillMethod fillMethod = FillMethod::Horizontal;
    /// Where the fill starts (see FillMethod).
    int fillOrigin = 0;
    /// Part shown when filled, 0..1 (values outside are clamped when drawn).
    float fillAmount = 1;
    /// Radial fills sweep clockwise.
    bool fillClockwise = true;
    /// Keep the sprite's aspect inside the rectangle (centred, no stretch).
    bool preserveAspect = false;

    /// Sizes the rectangle to the sprite's own pixel size.
    void SetNativeSize();
    /// Submits the (filled) quad or radial fan.
    void Draw(const UiLayout& layout, int canvasOrder, std::optional<Rect> clip) const override;

    /// The part of the local rectangle the sprite covers after preserveAspect.
    Rect DrawnRect(const UiLayout& layout) const;
};

template <>
struct FieldTraits<ImageType> {
    static void Read(const nlohmann::json& j, ImageType& out, LoadContext& ctx, std::string_view f);
};
template <>
struct FieldTraits<FillMethod> {
    static void Read(const nlohmann::json& j, FillMethod& out, LoadContext& ctx, std::string_view f);
};

}  // namespace engine
