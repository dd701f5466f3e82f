#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/math.h"
#include "engine/render/sdl_handles.h"

struct SDL_Renderer;

namespace engine {

/// A picture that can be drawn: an RGBA image with its pivot and its scale in pixels per world
/// unit. Loaded by name from content/art/<name>.png (the name is the file stem, spaces allowed);
/// content/art/sprites.json may give per-sprite values:
///
///     {"coin": {"pivot": [0.5, 0.0], "pixelsPerUnit": 200}}
///
/// Textures are made on demand for each renderer that draws the sprite and freed with it. The
/// image itself is decoded only when a texture is made (loading reads the file's size alone) and
/// let go once the texture holds it, unless `keepPixels` is set; it is decoded again should
/// another renderer need it. A sprite made from pixels in code keeps them.
class Sprite : public std::enable_shared_from_this<Sprite> {
  public:
    /// Wraps `surface` (converted to RGBA32 if needed), kept for the sprite's life; `surface` must
    /// not be null.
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
    /// Keeps the decoded image after a texture is made, for code that reads the pixels while the
    /// game runs (off by default: drawing needs only the texture).
    bool keepPixels = false;

    /// Size in world units at scale 1.
    Vec2 WorldSize() const {
        return {static_cast<float>(width) / pixelsPerUnit, static_cast<float>(height) / pixelsPerUnit};
    }
    /// The image (RGBA32), decoded now if it is not held; null when it cannot be read (logged).
    /// The caller's reference stays valid after the sprite lets its own go.
    std::shared_ptr<const SDL_Surface> Pixels() const;
    /// Decodes the image now if it is not held, from any thread, saying nothing on failure (Pixels
    /// will, when it is drawn); for decoding many images side by side.
    void PrepareQuietly() const;
    /// True while the sprite holds its decoded image.
    bool holdsPixels() const;
    /// Lets the decoded image go when it can be decoded again and `keepPixels` is off (a texture
    /// now holds it); the texture cache calls it after an upload.
    void ReleasePixels() const;
    /// True when every pixel of the image is fully opaque: drawn untinted it hides what is behind
    /// it, so the renderer draws it without blending and leaves out what it covers. Known once the
    /// image has been decoded (for a texture, at the latest); false before.
    bool opaque() const { return opaque_; }
    /// A rectangle of a large picture, in texels from its top-left corner, and whether every
    /// texel in it is fully opaque.
    struct Piece {
        int x = 0, y = 0, w = 0, h = 0;
        bool opaque = false;
    };
    /// Side in texels of the square cells a large picture is looked at in.
    static constexpr int kPieceCell = 16;
    /// Pictures of at least this many texels are drawn in pieces.
    static constexpr long kPiecedArea = 256L * 256L;
    /// For a picture of at least kPiecedArea texels: rectangles that hold every texel of it that
    /// is not fully transparent, none overlapping another, each either wholly opaque (drawn
    /// without blending, and hiding what is behind it) or not. Cells of kPieceCell texels with
    /// nothing visible in them are left out. Made when the image is decoded, from its alpha, and
    /// kept when the image is let go; null for a smaller picture or before the first decoding.
    std::shared_ptr<const std::vector<Piece>> Pieces() const;
    /// The picture's lowest row of texels as a picture of its own: as wide, one texel high, the
    /// same pixels per unit, its pivot on its top edge under this picture's pivot. Stretched down
    /// it carries the picture's bottom edge on (a backdrop that must reach the bottom of any
    /// view). Made from the image on first use and kept; null when the image cannot be read.
    std::shared_ptr<const Sprite> BottomRow() const;
    /// True when every pixel of the image is the same opaque colour (a plain picture: a dim, a
    /// fader), given in `colour`. Known once decoded, like opaque().
    bool plain(Color& colour) const {
        const std::uint32_t p = plain_;
        if ((p & 255u) != 255u) return false;
        colour = {static_cast<float>(p >> 24) / 255.0f, static_cast<float>((p >> 16) & 255u) / 255.0f,
                  static_cast<float>((p >> 8) & 255u) / 255.0f, 1};
        return true;
    }
    /// A process-unique number, the key of texture caches.
    std::uint64_t id() const { return id_; }
    /// The texture of this sprite for `renderer`, made on first use (main thread only).
    SDL_Texture* TextureFor(SDL_Renderer* renderer) const;

    /// Reads the size of a PNG (any other format SDL_image knows is decoded to learn it); the
    /// pixels are decoded when first needed. nullptr with `error` set when the file is unusable.
    static std::shared_ptr<Sprite> Load(const std::filesystem::path& file, std::string spriteName,
                                        std::string& error);
    /// A plain rectangle of one colour: test art and plain textures (a fader's dark screen).
    static std::shared_ptr<Sprite> Solid(std::string spriteName, int w, int h, Color c, float ppu = 100);

  private:
    // How the image is made again once let go.
    enum class Source { None, File, Solid };
    // A sprite whose image is made when needed, from `file` or else plainly of `solid`.
    Sprite(std::string spriteName, int w, int h, Source source, std::filesystem::path file, Color solid);
    // Decodes or paints the image (caller holds mutex_); null with `error` set on failure.
    std::shared_ptr<SDL_Surface> MakePixels(std::string& error) const;

    Source source_ = Source::None;
    std::filesystem::path file_;
    Color solid_;
    mutable std::mutex mutex_;
    mutable std::shared_ptr<SDL_Surface> surface_;
    mutable bool unreadable_ = false;
    mutable std::atomic<bool> opaque_{false};
    mutable std::atomic<std::uint32_t> plain_{0};               // RGBA of a plain opaque image, else alpha 0
    mutable std::shared_ptr<const std::vector<Piece>> pieces_;  // under mutex_
    mutable std::shared_ptr<const Sprite> bottomRow_;           // under mutex_
    std::uint64_t id_;
};

template <>
struct AssetTraits<Sprite> {
    static constexpr const char* kind = "sprite";
};

/// Registers the "sprite" loader (content/art/<name>.png plus content/art/sprites.json).
void RegisterSpriteLoader();

}  // namespace engine
