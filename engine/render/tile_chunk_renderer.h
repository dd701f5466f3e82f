#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/sprite_renderer.h"

namespace engine {

/// Draws a block of a map's tile layer: many pictures placed once, in one draw layer, through
/// one renderer instead of one object per tile. Each tile is submitted as the sprite renderer of
/// a lone tile would submit it (same position, layer, order and flips), in the order of the
/// list, at this renderer's place among the enabled renderers, so the frame's draw order is the
/// same as with one object per tile. Tiles well outside the main camera's view are skipped.
///
/// The inherited `sprite`, `drawMode` and `size` are not used; `color`, `sortingLayerName` and
/// `sortingOrder` apply to every tile.
class TileChunkRenderer : public SpriteRenderer {
  public:
    /// One placed picture: which of `sprites`, where its pivot sits (in the object's local
    /// units) and whether it is mirrored.
    struct Tile {
        std::uint32_t sprite = 0;
        Vec3 position;
        bool flipX = false, flipY = false;
    };

    /// The pictures the tiles use, by index.
    std::vector<std::shared_ptr<Sprite>> sprites;
    /// The tiles, in drawing order.
    std::vector<Tile> tiles;

    /// World box around every tile's picture (from the object's current transform).
    Rect Bounds() const;
    /// Submits the tiles that may show to the frame's draw list.
    void Submit() const override;
    bool CullsItself() const override { return true; }
};

/// A tile in content: [sprite index, x, y] or [sprite index, x, y, flips] with flips 1 = x,
/// 2 = y, 3 = both.
template <>
struct FieldTraits<TileChunkRenderer::Tile> {
    static void Read(const nlohmann::json& j, TileChunkRenderer::Tile& out, LoadContext& ctx,
                     std::string_view f);
};

}  // namespace engine
