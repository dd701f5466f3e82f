#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/assets.h"
#include "engine/core/math.h"
#include "engine/render/sdl_handles.h"

struct SDL_Renderer;

namespace engine {

/// A picture that can be drawn: an RGBA image kept in memory, with its pivot and its scale in
/// pixels per world unit. Loaded by name from content/art/<name>.png (the name is the file stem,
/// spaces allowed); content/art/sprites.json may give per-sprite values:
///
///     {"coin": {"pivot": [0.5, 0.0], "pixelsPerUnit": 200}}
///
/// Textures are made on demand for each renderer that draws the sprite and freed with it.
class Sprite : public std::enable_shared_from_this<Sprite> {
  public:
    /// Wraps `surface` (converted to RGBA32 if needed); `surface` must not be null.
    Sprite(std::string spriteName, SurfacePtr surface, float ppu = 100, Vec2 pivotPoint = {0.5f, 0.5f});
    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    /// The asset name (file stem).
    std::string name;
    /// Image size in pixels.
    int width = 0, height = 0;
    /// Pixels of the image per world unit (100 by default): a 200 px wide sprite is 2 units wide.
    float pixelsPerUnit = 100;
    /// The point that sits on the object's position, as a fraction of the size from the
    /// lower-left corner (0.5, 0.5 = centre).
    Vec2 pivot{0.5f, 0.5f};

    /// Size in world units at scale 1.
    Vec2 WorldSize() const {
        return {static_cast<float>(width) / pixelsPerUnit, static_cast<float>(height) / pixelsPerUnit};
    }
    /// The image (RGBA32); read-only.
    const SDL_Surface* surface() const { return surface_.get(); }
    /// A process-unique number, the key of texture caches.
    std::uint64_t id() const { return id_; }
    /// The texture of this sprite for `renderer`, made on first use (main thread only).
    SDL_Texture* TextureFor(SDL_Renderer* renderer) const;

    /// Reads a PNG (or any format SDL_image knows); nullptr with `error` set on failure.
    static std::shared_ptr<Sprite> Load(const std::filesystem::path& file, std::string spriteName,
                                        std::string& error);
    /// A plain rectangle of one colour: test art and plain textures (a fader's dark screen).
    static std::shared_ptr<Sprite> Solid(std::string spriteName, int w, int h, Color c, float ppu = 100);

  private:
    SurfacePtr surface_;
    std::uint64_t id_;
};

template <>
struct AssetTraits<Sprite> {
    static constexpr const char* kind = "sprite";
};

/// Registers the "sprite" loader (content/art/<name>.png plus content/art/sprites.json).
void RegisterSpriteLoader();

}  // namespace engine
