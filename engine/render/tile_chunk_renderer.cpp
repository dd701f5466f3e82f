#include "engine/render/tile_chunk_renderer.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"

namespace engine {

Rect TileChunkRenderer::Bounds() const {
    const Transform& t = transform();
    Vec3 scale = t.LossyScale();
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const Tile& tile : tiles) {
        if (tile.sprite >= sprites.size() || !sprites[tile.sprite]) continue;
        const Sprite& s = *sprites[tile.sprite];
        Vec3 p = t.TransformPoint(tile.position);
        // A box around the picture whichever way it is turned or mirrored.
        float reach = (s.WorldSize().x * std::fabs(scale.x) + s.WorldSize().y * std::fabs(scale.y));
        minX = std::min(minX, p.x - reach);
        maxX = std::max(maxX, p.x + reach);
        minY = std::min(minY, p.y - reach);
        maxY = std::max(maxY, p.y + reach);
    }
    if (minX > maxX) return {t.Position().x, t.Position().y, 0, 0};
    return {minX, minY, maxX - minX, maxY - minY};
}

void TileChunkRenderer::Submit() const {
    if (color.a <= 0 || tiles.empty() || !IsDrawingFrame()) return;
    const Transform& t = transform();
    const Vec3 origin = t.Position();
    const Vec3 scale = t.LossyScale();
    const float rotation = t.Rotation();
    const int layer = SortingLayerIndex();
    const float rad = rotation * kDegToRad, cs = std::cos(rad), sn = std::sin(rad);
    const float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
    // The drawing skips a picture whose pivot is farther off the view than its width plus its
    // height; tiles twice as far as that cannot show and are not submitted.
    const Camera* cam = Camera::main();
    const Rect view = cam ? cam->ViewBounds() : Rect{};
    for (const Tile& tile : tiles) {
        if (tile.sprite >= sprites.size() || !sprites[tile.sprite]) continue;
        const Sprite& s = *sprites[tile.sprite];
        if (cam) {
            float lx = tile.position.x * scale.x, ly = tile.position.y * scale.y;
            float x = origin.x + lx * cs - ly * sn, y = origin.y + lx * sn + ly * cs;
            float margin = 2 * (s.WorldSize().x * sx + s.WorldSize().y * sy) + 0.01f;
            if (x + margin < view.x || x - margin > view.x + view.w || y + margin < view.y ||
                y - margin > view.y + view.h)
                continue;
        }
        // The same arithmetic as a lone tile's own transform, so each picture lands on the same
        // pixels; edges out to whole pixels, so that neighbours meet at any zoom.
        DrawTile(s, t.TransformPoint(tile.position), rotation, scale.XY(), color, layer, sortingOrder,
                 tile.flipX, tile.flipY);
    }
}

void FieldTraits<TileChunkRenderer::Tile>::Read(const nlohmann::json& j, TileChunkRenderer::Tile& out,
                                                LoadContext& ctx, std::string_view f) {
    const char* expected = "[sprite index, x, y] or [sprite index, x, y, flips 0..3]";
    if (!j.is_array() || j.size() < 3 || j.size() > 4 || !j[0].is_number_unsigned() || !j[1].is_number() ||
        !j[2].is_number() || (j.size() == 4 && !j[3].is_number_unsigned()))
        ctx.Fail(f, expected, j);
    out.sprite = j[0].get<std::uint32_t>();
    out.position = {j[1].get<float>(), j[2].get<float>(), 0};
    unsigned flips = j.size() == 4 ? j[3].get<unsigned>() : 0;
    if (flips > 3) ctx.Fail(f, expected, j);
    out.flipX = (flips & 1) != 0;
    out.flipY = (flips & 2) != 0;
}

}  // namespace engine
