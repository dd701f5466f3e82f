/*
 * Keeps the list of enabled sprite renderers and turns each one's fields into draw-list entries.
 * OnEnable and OnDisable add and remove a renderer, and Enabled exposes that list to whoever draws
 * the frame. Submit passes a simple sprite straight to a draw call, while a tiled one becomes a
 * single mesh of quads built on the CPU. Both paths, like Bounds, read the transform afresh on
 * each call, so only the layer index is cached.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/draw_list.h"

namespace engine {

namespace {

std::vector<SpriteRenderer*>& List() {
    static std::vector<SpriteRenderer*> renderers;
    return renderers;
}

// Most tiles one tiled renderer draws per axis (a mistyped size must not stall the frame).
constexpr int kMaxTilesPerAxis = 512;

}  // namespace

SpriteRenderer::~SpriteRenderer() {
    // Takes the object out of the list even if it dies while enabled, so no dangling pointer stays
    // there.
    OnDisable();
}

void SpriteRenderer::OnEnable() {
    // The flag makes repeated calls harmless: a second entry would submit the sprite twice.
    if (!listed_) List().push_back(this);
    listed_ = true;
}

void SpriteRenderer::OnDisable() {
    if (listed_) std::erase(List(), this);
    listed_ = false;
}

// This is the live list, not a copy: enabling or disabling a renderer while looping over it
// invalidates the iterators.
const std::vector<SpriteRenderer*>& SpriteRenderer::Enabled() {
    return List();
}

int SpriteRenderer::SortingLayerIndex() const {
    // The empty test forces a lookup for an empty layer name, which would otherwise match the
    // initial cache and return 0 unasked.
    if (cachedLayerName_ != sortingLayerName || cachedLayerName_.empty()) {
        cachedLayerName_ = sortingLayerName;
        cachedLayer_ = engine::SortingLayerIndex(sortingLayerName);
    }
    return cachedLayer_;
}

Rect SpriteRenderer::Bounds() const {
    if (!sprite) return {transform().Position().x, transform().Position().y, 0, 0};
    Vec3 scale = transform().LossyScale();
    Vec2 area = drawMode == SpriteDrawMode::Tiled ? size : sprite->WorldSize();
    float w = area.x * std::fabs(scale.x), h = area.y * std::fabs(scale.y);
    Vec2 piv = sprite->pivot;
    // Width and height are already positive, so mirroring moves the pivot instead: 0.25 becomes
    // 0.75. A flip and a negative scale cancel out.
    if (flipX != (scale.x < 0)) piv.x = 1 - piv.x;
    if (flipY != (scale.y < 0)) piv.y = 1 - piv.y;
    // Corners about the pivot, rotated, then boxed.
    Vec3 p = transform().Position();
    return BoxOfTurnedRect(p.XY(), transform().Rotation(), w, h, piv);
}

void SpriteRenderer::Submit() const {
    if (!sprite || color.a <= 0) return;
    const Transform& t = transform();
    Vec3 pos = t.Position();
    Vec3 scale = t.LossyScale();
    float rotation = t.Rotation();
    if (drawMode == SpriteDrawMode::Simple) {
        (fillTile ? DrawTile : DrawSprite)(*sprite, pos, rotation, scale.XY(), color, SortingLayerIndex(),
                                           sortingOrder, flipX, flipY);
        return;
    }
    // Tiled: whole tiles from the area's lower-left corner, the last ones cut short.
    Vec2 tile = sprite->WorldSize();
    if (tile.x <= 0 || tile.y <= 0 || size.x <= 0 || size.y <= 0) return;
    // The small subtraction keeps rounding noise from adding a sliver tile: 3.00001 gives 3, while
    // 2.5 still gives 3.
    int nx = std::min(kMaxTilesPerAxis, static_cast<int>(std::ceil(size.x / tile.x - 1e-4f)));
    int ny = std::min(kMaxTilesPerAxis, static_cast<int>(std::ceil(size.y / tile.y - 1e-4f)));
    float rad = rotation * kDegToRad, cs = std::cos(rad), sn = std::sin(rad);
    Vec2 origin{-sprite->pivot.x * size.x, -sprite->pivot.y * size.y};
    auto toWorld = [&](float lx, float ly) {
        // Scale comes before rotation, so a negative scale mirrors the whole area about the pivot.
        float x = lx * scale.x, y = ly * scale.y;
        return Vec2{pos.x + x * cs - y * sn, pos.y + x * sn + y * cs};
    };
    // Scratch meshes, kept between frames (drawing is on the main thread only).
    static std::vector<Vertex> verts;
    static std::vector<int> idx;
    verts.clear();
    idx.clear();
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            float x0 = origin.x + static_cast<float>(i) * tile.x,
                  y0 = origin.y + static_cast<float>(j) * tile.y;
            float x1 = std::min(x0 + tile.x, origin.x + size.x),
                  y1 = std::min(y0 + tile.y, origin.y + size.y);
            // With size 5 and tile 2, the third tile spans 4 to 5 and uses 0.5 of the image.
            float u1 = (x1 - x0) / tile.x, v1 = (y1 - y0) / tile.y;  // fraction of the tile used
            float ua = 0, ub = u1, va = 1, vb = 1 - v1;              // v runs down the image
            if (flipX) {
                ua = 1;
                ub = 1 - u1;
            }
            if (flipY) {
                va = 0;
                vb = v1;
            }
            int base = static_cast<int>(verts.size());
            verts.push_back({toWorld(x0, y0), color, {ua, va}});
            verts.push_back({toWorld(x1, y0), color, {ub, va}});
            verts.push_back({toWorld(x1, y1), color, {ub, vb}});
            verts.push_back({toWorld(x0, y1), color, {ua, vb}});
            // Two triangles share the diagonal; the second tile has base 4 and adds 4, 5, 6, 4, 6,
            // 7.
            idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    DrawGeometry(verts, idx, sprite.get(), SortingLayerIndex(), sortingOrder, pos.z);
}

void FieldTraits<SpriteDrawMode>::Read(const nlohmann::json& j, SpriteDrawMode& out, LoadContext& ctx,
                                       std::string_view f) {
    // The match is case-sensitive; on any other value `out` is not assigned here.
    if (j == "Simple")
        out = SpriteDrawMode::Simple;
    else if (j == "Tiled")
        out = SpriteDrawMode::Tiled;
    else
        ctx.Fail(f, "\"Simple\" or \"Tiled\"", j);
}

}  // namespace engine
