#pragma once

namespace engine {

/// Registers the drawing components (SpriteRenderer, TileChunkRenderer, Camera) and the "sprite"
/// and "font" asset loaders. The app calls it once at start; tests call it before loading content
/// that names them.
void RegisterRenderComponents();

}  // namespace engine
