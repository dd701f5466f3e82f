#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/field_traits.h"
#include "engine/core/math.h"
#include "engine/render/sprite.h"

namespace engine {

/// How a sprite renderer covers its area.
enum class SpriteDrawMode {
    Simple,  ///< the sprite once, at its own size times the object's scale
    Tiled,   ///< the sprite repeated over `size` world units (ground strips, long platforms)
};

/// Draws a sprite at its object's position, rotation and scale, in a draw layer.
class SpriteRenderer : public Component {
  public:
    SpriteRenderer() = default;
    ~SpriteRenderer() override;

    /// The picture; nothing is drawn while it is null.
    std::shared_ptr<Sprite> sprite;
    /// Tint and opacity, multiplied with the picture (tweens fade `color.a`).
    Color color{1, 1, 1, 1};
    /// Draw layer name (from the project's sortingLayers); unknown names draw in "Default".
    std::string sortingLayerName = "Default";
    /// Order within the draw layer: higher draws later, on top.
    int sortingOrder = 0;
    /// Mirror the picture left-right / top-bottom.
    bool flipX = false, flipY = false;
    /// Simple or tiled drawing.
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    /// Area covered in tiled mode, in world units before the object's scale.
    Vec2 size{1, 1};
    /// One tile of a map's fill: drawn upright, its edges go out to whole pixels (see DrawTile).
    bool fillTile = false;

    /// Index of `sortingLayerName` in the project's draw layers (cached per name).
    int SortingLayerIndex() const;
    /// Axis-aligned bounds of the drawn area in the world (ignores rotation beyond its box).
    Rect Bounds() const;
    /// Submits this renderer's picture to the frame's draw list (the renderer calls it).
    virtual void Submit() const;
    /// True for renderers that leave out what lies off the view themselves, tile by tile
    /// (the frame's cull by one picture's size does not fit them).
    virtual bool CullsItself() const { return false; }

    /// Enabled renderers are listed for drawing.
    void OnEnable() override;
    void OnDisable() override;

    /// Every enabled renderer of an active object, in the order they were enabled.
    static const std::vector<SpriteRenderer*>& Enabled();

  private:
    mutable std::string cachedLayerName_;
    mutable int cachedLayer_ = 0;
    bool listed_ = false;
};

/// Content names of the draw modes: "Simple", "Tiled".
template <>
struct FieldTraits<SpriteDrawMode> {
    static void Read(const nlohmann::json& j, SpriteDrawMode& out, LoadContext& ctx, std::string_view f);
};

}  // namespace engine
