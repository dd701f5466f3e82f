/*
 * Turns image files, solid colours and ready-made surfaces into sprites, and keeps the pixels of
 * the first two only as long as they are wanted. Loading a PNG reads just its size from the
 * header; the decode waits until Pixels or PrepareQuietly calls MakePixels, which also works out
 * whether the image is opaque, whether it is one plain colour, and how it divides into pieces.
 * ReleasePixels can then drop the surface, and the next Pixels call builds it again from the
 * stored source. The mutex of each sprite guards this lazily filled state, so one thread can
 * prepare pixels while another draws. Surfaces are brought to RGBA32 first, because the scanning
 * code reads each pixel as one 32-bit value.
 */
#include "engine/render/sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/content/content_loader.h"
#include "engine/core/log.h"
#include "engine/render/texture_cache.h"

namespace engine {

namespace {

// Atomic because sprites may be constructed on several threads. The count only goes up, so an id
// is not reused after its sprite dies, as a memory address could be.
std::atomic<std::uint64_t> gNextSpriteId{1};

// A null surface passes straight through, and one already in RGBA32 is returned without a copy.
// Otherwise the old surface is freed when `s` goes out of scope, and a failed conversion gives
// null.
SurfacePtr ToRgba(SurfacePtr s) {
    if (!s || s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
    return SurfacePtr(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

// Reads four bytes, highest first, whatever the byte order of the machine: 00 00 01 00 gives 256.
// The casts come before the shifts so that a byte of 0x80 or more does not shift into the sign bit
// of an int.
std::uint32_t Be32(const unsigned char* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// The size from a PNG's header (its first chunk, IHDR), without decoding the image. False with
// `error` empty when the file is not a PNG at all, with `error` set when it is unreadable.
bool ReadPngSize(const std::filesystem::path& file, int& w, int& h, std::string& error) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "no such file or not readable";
        return false;
    }
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type at
    // offset 12, then width at 16 and height at 20.
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const auto got = static_cast<std::size_t>(in.gcount());
    // `error` stays empty here, even for a file shorter than 8 bytes, which tells Load to try a
    // full decode instead of giving up.
    if (got < 8 || std::memcmp(head, kSignature, 8) != 0) return false;
    if (got < sizeof head || std::memcmp(head + 12, "IHDR", 4) != 0) {
        error = "a PNG file without its header";
        return false;
    }
    const std::uint32_t width = Be32(head + 16), height = Be32(head + 20);
    // The upper limit keeps both casts to int below from turning negative.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) {
        error = "a PNG file of an unusable size";
        return false;
    }
    w = static_cast<int>(width);
    h = static_cast<int>(height);
    return true;
}

// A sprite name is a file stem: no folders, no way out of the art folder.
bool ValidName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.front() != '.';
}

// content/art/sprites.json, read once per content folder.
const nlohmann::json& SpriteSettings(const std::filesystem::path& artDir) {
    static std::mutex mutex;
    static std::map<std::filesystem::path, nlohmann::json> cache;
    // Held while the file is read too, so two threads asking for the same folder cannot both parse
    // it. The returned reference outlives the lock because map entries do not move and nothing
    // erases them.
    std::lock_guard lock(mutex);
    auto it = cache.find(artDir);
    if (it != cache.end()) return it->second;
    nlohmann::json j = nlohmann::json::object();
    std::filesystem::path file = artDir / "sprites.json";
    if (std::filesystem::exists(file)) {
        std::string error;
        if (!ReadJsonFile(file, j, error) || !j.is_object()) {
            Log::Error(error.empty() ? file.string() + ": expected {\"sprite name\": {...}}" : error);
            // A failed read may leave something other than an object in `j`. The empty object is
            // cached like a good result, so the error is logged once per folder and its sprites
            // keep their default settings.
            j = nlohmann::json::object();
        }
    }
    return cache.emplace(artDir, std::move(j)).first->second;
}

// Applies "pivot" and "pixelsPerUnit" of one sprites.json entry; false with `error` if malformed.
bool ApplySettings(const nlohmann::json& entry, Sprite& s, const std::string& where, std::string& error) {
    if (!entry.is_object()) {
        error = where + ": expected an object";
        return false;
    }
    if (auto p = entry.find("pivot"); p != entry.end()) {
        if (!p->is_array() || p->size() != 2 || !(*p)[0].is_number() || !(*p)[1].is_number()) {
            error = where + ".pivot: expected [x, y]";
            return false;
        }
        // Written before "pixelsPerUnit" is checked, so a false return can leave the sprite half
        // changed; the loader drops the sprite in that case.
        s.pivot = {(*p)[0].get<float>(), (*p)[1].get<float>()};
    }
    if (auto p = entry.find("pixelsPerUnit"); p != entry.end()) {
        if (!p->is_number() || p->get<float>() <= 0) {
            error = where + ".pixelsPerUnit: expected a positive number";
            return false;
        }
        s.pixelsPerUnit = p->get<float>();
    }
    return true;
}

// True when no pixel of the RGBA32 image `s` lets anything through. Pictures with transparent
// corners (most art) answer at their first pixel; only opaque ones are read through.
bool FullyOpaque(const SDL_Surface* s) {
    if (!s || s->w <= 0 || s->h <= 0 || s->format->format != SDL_PIXELFORMAT_RGBA32) return false;
    // The mask comes from the format because RGBA32 names a byte order in memory, so the place of
    // alpha within a Uint32 depends on the machine.
    const Uint32 mask = s->format->Amask;
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & mask) != mask) return false;
    }
    return true;
}

// The colour (RGBA, packed from the high byte) of the RGBA32 image `s` when every pixel is the same
// opaque colour; 0 otherwise.
std::uint32_t PlainColour(const SDL_Surface* s) {
    // Zero cannot be mistaken for a colour, since a real result has 255 in its low byte: opaque
    // red gives 0xff0000ff.
    if (!s || s->w <= 0 || s->h <= 0 || s->format->format != SDL_PIXELFORMAT_RGBA32) return 0;
    const Uint32 first = *static_cast<const Uint32*>(s->pixels);
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if (row[x] != first) return 0;
    }
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRGBA(first, s->format, &r, &g, &b, &a);
    if (a != 255) return 0;
    return static_cast<std::uint32_t>(r) << 24 | static_cast<std::uint32_t>(g) << 16 |
           static_cast<std::uint32_t>(b) << 8 | 255u;
}

// The pieces of the RGBA32 image `s` (see Sprite::Pieces): each cell of kPieceCell texels is
// empty, opaque or mixed; runs of equal cells along a row of cells become one rectangle, and a
// rectangle goes on down through the rows of cells with the same run.
std::shared_ptr<const std::vector<Sprite::Piece>> FindPieces(const SDL_Surface* s) {
    // Null means the image was not cut up, which differs from an empty list: that is a large image
    // with nothing visible in it.
    if (!s || s->format->format != SDL_PIXELFORMAT_RGBA32 ||
        static_cast<long>(s->w) * s->h < Sprite::kPiecedArea)
        return nullptr;
    constexpr int kCell = Sprite::kPieceCell;
    // Rounded up so that a partial cell at the right or bottom edge counts. With cells of 32, a
    // width of 70 gives 101 / 32 = 3 columns, the last 6 texels wide.
    const int w = s->w, h = s->h, gw = (w + kCell - 1) / kCell, gh = (h + kCell - 1) / kCell;
    const Uint32 mask = s->format->Amask;
    // Per cell: bit 1 something visible, bit 2 something not fully opaque. A texel counts for
    // the cells of its neighbours too: a smooth stretch samples a texel past a cell's edge, so
    // a cell is opaque only if that fringe is, and left out only if that fringe is clear.
    std::vector<std::uint8_t> seen(static_cast<size_t>(gw) * static_cast<size_t>(gh), 0);
    for (int y = 0; y < h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        const int cy0 = std::max(0, y - 1) / kCell, cy1 = std::min(h - 1, y + 1) / kCell;
        for (int x = 0; x < w; ++x) {
            const Uint32 a = row[x] & mask;
            const std::uint8_t bits = (a != 0 ? 1 : 0) | (a != mask ? 2 : 0);
            // With cells of 32, the texel at x = 31 spans 30 / 32 = 0 to 32 / 32 = 1 and so marks
            // both columns, while x = 30 marks only column 0. The clamps keep the indices inside
            // the grid.
            const int cx0 = std::max(0, x - 1) / kCell, cx1 = std::min(w - 1, x + 1) / kCell;
            for (int cy = cy0; cy <= cy1; ++cy)
                for (int cx = cx0; cx <= cx1; ++cx)
                    seen[static_cast<size_t>(cy) * static_cast<size_t>(gw) + static_cast<size_t>(cx)] |= bits;
        }
    }
    // 0 empty, 1 opaque, 2 mixed.
    auto kind = [&](int cx, int cy) {
        std::uint8_t b = seen[static_cast<size_t>(cy) * static_cast<size_t>(gw) + static_cast<size_t>(cx)];
        return (b & 1) == 0 ? 0 : (b & 2) == 0 ? 1 : 2;
    };
    // A rectangle still growing downwards, in cells: columns x0 up to but not including x1,
    // starting at row y0. `kept` tells whether the current row continued it.
    struct Open {
        int x0, x1, kind, y0;
        bool kept;
    };
    auto pieces = std::make_shared<std::vector<Sprite::Piece>>();
    std::vector<Open> open, next;
    // Turns cells into texels, cutting the last column and row back to the image so that no piece
    // reaches past its edge.
    auto close = [&](const Open& o, int y1) {
        const int px0 = o.x0 * kCell, px1 = std::min(w, o.x1 * kCell);
        const int py0 = o.y0 * kCell, py1 = std::min(h, y1 * kCell);
        pieces->push_back({px0, py0, px1 - px0, py1 - py0, o.kind == 1});
    };
    // The pass at cy == gh reads no cells; it only closes what is still open at the bottom. If
    // rows 0 and 1 both have an opaque run over columns 0 to 3 and row 2 has one over 0 to 2, the
    // pass for row 2 closes the first as two cells high and opens another with y0 = 2.
    for (int cy = 0; cy <= gh; ++cy) {
        next.clear();
        for (Open& o : open) o.kept = false;
        for (int cx = 0; cy < gh && cx < gw;) {
            const int k = kind(cx, cy);
            int end = cx + 1;
            while (end < gw && kind(end, cy) == k) ++end;
            if (k != 0) {
                auto same = std::find_if(open.begin(), open.end(), [&](const Open& o) {
                    return o.x0 == cx && o.x1 == end && o.kind == k;
                });
                if (same != open.end()) {
                    same->kept = true;
                    // The copy keeps its original y0, which is how the rectangle gains height.
                    next.push_back(*same);
                } else {
                    next.push_back({cx, end, k, cy, true});
                }
            }
            cx = end;
        }
        for (const Open& o : open)
            if (!o.kept) close(o, cy);
        open.swap(next);
    }
    return pieces;
}

}  // namespace

// Takes over the surface and examines it at once, since the pixels are already here. If the
// surface is null or cannot be converted, the block below is skipped and `surface_` stays null.
Sprite::Sprite(std::string spriteName, SurfacePtr surface, float ppu, Vec2 pivotPoint)
    : name(std::move(spriteName)),
      pixelsPerUnit(ppu),
      pivot(pivotPoint),
      surface_(ToRgba(std::move(surface)).release(), SDL_FreeSurface),
      id_(gNextSpriteId++) {
    if (surface_) {
        width = surface_->w;
        height = surface_->h;
        opaque_ = FullyOpaque(surface_.get());
        plain_ = opaque_ ? PlainColour(surface_.get()) : 0;
        pieces_ = FindPieces(surface_.get());
    }
}

Sprite::Sprite(std::string spriteName, int w, int h, Source source, std::filesystem::path file, Color solid)
    : name(std::move(spriteName)),
      width(w),
      height(h),
      source_(source),
      file_(std::move(file)),
      solid_(solid),
      id_(gNextSpriteId++) {}

// Passes the id rather than the sprite, so the cache has no need to touch an object that is being
// destroyed.
Sprite::~Sprite() {
    TextureCache::Forget(id_);
}

// Builds the surface afresh from the stored source and refreshes what is known about it. Callers
// must hold `mutex_`, as it writes members that the lock guards. Null comes back with `error` set
// on failure.
std::shared_ptr<SDL_Surface> Sprite::MakePixels(std::string& error) const {
    SurfacePtr s;
    if (source_ == Source::Solid) {
        s.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
        // Adding 0.5 rounds to the nearest step: 0.5 becomes 128, and values outside 0 to 1 are
        // clamped first so the cast cannot overflow.
        auto ch = [](float v) { return static_cast<Uint8>(Clamp(v, 0, 1) * 255.0f + 0.5f); };
        if (s)
            SDL_FillRect(s.get(), nullptr,
                         SDL_MapRGBA(s->format, ch(solid_.r), ch(solid_.g), ch(solid_.b), ch(solid_.a)));
        else
            error = std::string("no memory for its image: ") + SDL_GetError();
    } else if (source_ == Source::File) {
        s = ToRgba(SurfacePtr(IMG_Load(file_.string().c_str())));
        if (!s) {
            error = "cannot decode " + file_.string() + ": " + IMG_GetError();
        } else if (s->w != width || s->h != height) {
            // Width and height were fixed at load and may already be in use for layout, so a
            // picture edited to another size is refused rather than drawn with the wrong
            // dimensions.
            error = file_.string() + " changed size since it was loaded";
            s.reset();
        }
    }
    if (s) {
        opaque_ = FullyOpaque(s.get());
        plain_ = opaque_ ? PlainColour(s.get()) : 0;
        // The pieces outlive ReleasePixels, so a second decode can reuse them instead of scanning
        // the image again.
        if (!pieces_) pieces_ = FindPieces(s.get());
    }
    return std::shared_ptr<SDL_Surface>(s.release(), SDL_FreeSurface);
}

std::shared_ptr<const SDL_Surface> Sprite::Pixels() const {
    std::lock_guard lock(mutex_);
    if (!surface_ && source_ != Source::None && !unreadable_) {
        std::string error;
        surface_ = MakePixels(error);
        if (!surface_) {
            Log::Error("sprite \"" + name + "\": " + error);
            unreadable_ = true;  // said once: not tried again every frame
        }
    }
    return surface_;
}

// Does the slow decode ahead of time. A failure leaves `unreadable_` unset, so Pixels tries once
// more and logs the reason.
void Sprite::PrepareQuietly() const {
    std::lock_guard lock(mutex_);
    std::string error;  // a failure is said by Pixels, on the thread that draws
    if (!surface_ && source_ != Source::None && !unreadable_) surface_ = MakePixels(error);
}

std::shared_ptr<const std::vector<Sprite::Piece>> Sprite::Pieces() const {
    std::lock_guard lock(mutex_);
    return pieces_;
}

std::shared_ptr<const Sprite> Sprite::BottomRow() const {
    {
        // The lock ends with this block because Pixels takes the same mutex.
        std::lock_guard lock(mutex_);
        if (bottomRow_) return bottomRow_;
    }
    std::shared_ptr<const SDL_Surface> image = Pixels();
    if (!image || image->h <= 0) return nullptr;
    SurfacePtr row(SDL_CreateRGBSurfaceWithFormat(0, image->w, 1, 32, SDL_PIXELFORMAT_RGBA32));
    if (!row) return nullptr;
    std::memcpy(row->pixels, static_cast<const Uint8*>(image->pixels) + (image->h - 1) * image->pitch,
                static_cast<size_t>(image->w) * 4);
    auto made =
        std::make_shared<Sprite>(name + " (bottom row)", std::move(row), pixelsPerUnit, Vec2{pivot.x, 1});
    std::lock_guard lock(mutex_);
    // Two threads may both get this far; the first row stored wins and the other is thrown away,
    // so callers share one sprite.
    if (!bottomRow_) bottomRow_ = std::move(made);
    return bottomRow_;
}

bool Sprite::holdsPixels() const {
    std::lock_guard lock(mutex_);
    return surface_ != nullptr;
}

void Sprite::ReleasePixels() const {
    std::lock_guard lock(mutex_);
    // Only this sprite's reference is dropped: anyone still holding the pointer from Pixels keeps
    // a valid surface. Source::None is left alone because MakePixels could not rebuild it.
    if (!keepPixels && source_ != Source::None) surface_.reset();
}

SDL_Texture* Sprite::TextureFor(SDL_Renderer* renderer) const {
    if (width <= 0 || height <= 0) return nullptr;
    TextureCache* cache = TextureCache::For(renderer);
    return cache ? cache->Get(*this) : nullptr;
}

// Because only the header of a PNG is read, damage further into the file shows up at the first
// Pixels call, not here.
std::shared_ptr<Sprite> Sprite::Load(const std::filesystem::path& file, std::string spriteName,
                                     std::string& error) {
    int w = 0, h = 0;
    std::string why;
    if (!ReadPngSize(file, w, h, why)) {
        if (!why.empty()) {
            error = "sprite \"" + spriteName + "\": cannot read " + file.string() + ": " + why;
            return nullptr;
        }
        // Not a PNG: decoded once here to learn its size.
        SurfacePtr s(IMG_Load(file.string().c_str()));
        if (!s) {
            error = "sprite \"" + spriteName + "\": cannot read " + file.string() + ": " + IMG_GetError();
            return nullptr;
        }
        // Only the size is kept; the decoded surface is freed here and the file is decoded again
        // when its pixels are wanted.
        w = s->w;
        h = s->h;
    }
    return std::shared_ptr<Sprite>(new Sprite(std::move(spriteName), w, h, Source::File, file, Color{}));
}

std::shared_ptr<Sprite> Sprite::Solid(std::string spriteName, int w, int h, Color c, float ppu) {
    // Negative sizes become 0, and TextureFor returns null for such a sprite without asking the
    // cache.
    std::shared_ptr<Sprite> s(
        new Sprite(std::move(spriteName), std::max(w, 0), std::max(h, 0), Source::Solid, {}, c));
    s->pixelsPerUnit = ppu;
    return s;
}

void RegisterSpriteLoader() {
    Assets::RegisterLoader(
        "sprite", [](const std::string& name, std::string& error) -> std::shared_ptr<void> {
            if (!ValidName(name)) {
                error = "sprite \"" + name + "\": not a sprite name";
                return nullptr;
            }
            std::filesystem::path artDir = Assets::ContentRoot() / "art";
            auto sprite = Sprite::Load(artDir / (name + ".png"), name, error);
            if (!sprite) return nullptr;
            const nlohmann::json& settings = SpriteSettings(artDir);
            // A name without an entry keeps its defaults, while a malformed entry fails that one
            // sprite and leaves the others loadable.
            if (auto it = settings.find(name); it != settings.end())
                if (!ApplySettings(*it, *sprite, (artDir / "sprites.json").string() + ": " + name, error))
                    return nullptr;
            return sprite;
        });
}

}  // namespace engine
