/*
 * Ties the field names of the three drawing components to their members, and registers those
 * components and the two asset loaders in a single call. The quoted names are separate strings
 * that the compiler does not compare with the members, so renaming a member leaves its field name
 * as it was.
 */
#include "engine/render/register_render.h"

#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/tile_chunk_renderer.h"

namespace engine {

BRAMBLE_COMPONENT(SpriteRenderer) {
    r.Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("sortingLayerName", &SpriteRenderer::sortingLayerName)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Field("drawMode", &SpriteRenderer::drawMode)
        .Field("size", &SpriteRenderer::size)
        .Field("fillTile", &SpriteRenderer::fillTile);
}

BRAMBLE_COMPONENT(TileChunkRenderer) {
    r.Field("sprites", &TileChunkRenderer::sprites)
        .Field("tiles", &TileChunkRenderer::tiles)
        .Field("color", &TileChunkRenderer::color)
        .Field("sortingLayerName", &TileChunkRenderer::sortingLayerName)
        .Field("sortingOrder", &TileChunkRenderer::sortingOrder);
}

BRAMBLE_COMPONENT(Camera) {
    r.Field("orthographicSize", &Camera::orthographicSize).Field("backgroundColor", &Camera::backgroundColor);
}

// A further drawing component needs its own line here beside its field block, and a new asset kind
// its loader call.
void RegisterRenderComponents() {
    BRAMBLE_REGISTER(SpriteRenderer);
    BRAMBLE_REGISTER(TileChunkRenderer);
    BRAMBLE_REGISTER(Camera);
    RegisterSpriteLoader();
    RegisterFontLoader();
}

}  // namespace engine
