#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/sdl_handles.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class DrawList;
class Sprite;

/// The textures one SDL renderer made from sprites, keyed by sprite id. The renderer owns it and
/// destroys it before the SDL renderer; a sprite that dies drops its textures from every cache.
class TextureCache {
  public:
    explicit TextureCache(SDL_Renderer* renderer);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// The texture of `sprite`, made on first use; nullptr if SDL refuses.
    SDL_Texture* Get(const Sprite& sprite);
    /// Decodes, side by side on worker threads, the images of the sprites in `list` that have no
    /// texture here yet, so that drawing only uploads them (a scene's first frame needs dozens).
    /// The textures themselves are made as the sprites are drawn, on the drawing thread. Returns
    /// how many images it decoded.
    /// With `maxTexels` at 0 or more, only the first images in drawing order that fit in that many
    /// texels are decoded.
    size_t Prepare(const DrawList& list, long maxTexels = -1);
    /// True when `sprite` has a texture here.
    bool Has(const Sprite& sprite) const;
    /// Number of textures held.
    size_t size() const { return textures_.size(); }
    /// Bytes the textures held take (four per texel).
    size_t bytes() const { return bytes_; }

    /// The cache of `renderer`, or nullptr.
    static TextureCache* For(SDL_Renderer* renderer);
    /// Drops the textures of sprite `id` from every cache (the sprite's destructor).
    static void Forget(std::uint64_t id);

  private:
    SDL_Renderer* renderer_;
    struct Held {
        TexturePtr texture;
        size_t bytes = 0;
    };
    std::unordered_map<std::uint64_t, Held> textures_;
    size_t bytes_ = 0;
    std::vector<const Sprite*> wanted_;  // Prepare's list, kept so a frame allocates nothing
};

}  // namespace engine
