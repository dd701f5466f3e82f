/*
 * Turns image files or a plain colour into RGBA32 pictures in memory and finds textures for them.
 * The registered loader checks a name, reads its PNG, then lays that name's values from
 * sprites.json over the defaults. A sprite holds no texture itself: it asks the cache belonging to
 * the renderer, under its own id, and its destructor removes those entries.
 */
#include "engine/render/sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/content/content_loader.h"
#include "engine/core/log.h"
#include "engine/render/texture_cache.h"

namespace engine {

namespace {

// Atomic, so sprites built on different threads still get distinct ids. Ids are not reused, so a
// cached texture cannot be mistaken for that of a later sprite, as could happen with addresses as
// keys.
std::atomic<std::uint64_t> gNextSpriteId{1};

// Takes ownership: an RGBA32 surface passes straight through, any other is freed once its
// converted copy exists. Null means null input or a failed conversion.
SurfacePtr ToRgba(SurfacePtr s) {
    if (!s || s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
    return SurfacePtr(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

// A sprite name is a file stem: no folders, no way out of the art folder.
bool ValidName(const std::string& name) {
    // The empty test must come first, because front() needs a character. The leading-dot test also
    // refuses "..".
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.front() != '.';
}

// content/art/sprites.json, read once per content folder.
const nlohmann::json& SpriteSettings(const std::filesystem::path& artDir) {
    // The reference returned stays valid after the lock is released: map entries do not move, and
    // none is changed or removed here.
    static std::mutex mutex;
    static std::map<std::filesystem::path, nlohmann::json> cache;
    std::lock_guard lock(mutex);
    auto it = cache.find(artDir);
    if (it != cache.end()) return it->second;
    nlohmann::json j = nlohmann::json::object();
    std::filesystem::path file = artDir / "sprites.json";
    // A missing file gives an empty object, and a malformed one is logged and replaced by one, so
    // sprites keep their defaults. The result is cached either way, so later edits to the file are
    // not seen.
    if (std::filesystem::exists(file)) {
        std::string error;
        if (!ReadJsonFile(file, j, error) || !j.is_object()) {
            Log::Error(error.empty() ? file.string() + ": expected {\"sprite name\": {...}}" : error);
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
        s.pivot = {(*p)[0].get<float>(), (*p)[1].get<float>()};
    }
    if (auto p = entry.find("pixelsPerUnit"); p != entry.end()) {
        // Must be positive because WorldSize divides by it.
        if (!p->is_number() || p->get<float>() <= 0) {
            error = where + ".pixelsPerUnit: expected a positive number";
            return false;
        }
        s.pixelsPerUnit = p->get<float>();
    }
    return true;
}

}  // namespace

Sprite::Sprite(std::string spriteName, SurfacePtr surface, float ppu, Vec2 pivotPoint)
    : name(std::move(spriteName)),
      pixelsPerUnit(ppu),
      pivot(pivotPoint),
      surface_(ToRgba(std::move(surface))),
      id_(gNextSpriteId++) {
    // After a failed conversion the size stays 0 x 0 and TextureFor returns null.
    if (surface_) {
        width = surface_->w;
        height = surface_->h;
    }
}

Sprite::~Sprite() {
    TextureCache::Forget(id_);
}

SDL_Texture* Sprite::TextureFor(SDL_Renderer* renderer) const {
    if (!surface_) return nullptr;
    TextureCache* cache = TextureCache::For(renderer);
    return cache ? cache->Get(*this) : nullptr;
}

std::shared_ptr<Sprite> Sprite::Load(const std::filesystem::path& file, std::string spriteName,
                                     std::string& error) {
    SurfacePtr s(IMG_Load(file.string().c_str()));
    if (!s) {
        error = "sprite \"" + spriteName + "\": cannot read " + file.string() + ": " + IMG_GetError();
        return nullptr;
    }
    // Converting here lets a failure be reported through error; the constructor's own conversion
    // then passes the surface through.
    s = ToRgba(std::move(s));
    if (!s) {
        error = "sprite \"" + spriteName + "\": cannot convert " + file.string() + ": " + SDL_GetError();
        return nullptr;
    }
    return std::make_shared<Sprite>(std::move(spriteName), std::move(s));
}

std::shared_ptr<Sprite> Sprite::Solid(std::string spriteName, int w, int h, Color c, float ppu) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    auto ch = [](float v) { return static_cast<Uint8>(Clamp(v, 0, 1) * 255.0f + 0.5f); };
    SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, ch(c.r), ch(c.g), ch(c.b), ch(c.a)));
    return std::make_shared<Sprite>(std::move(spriteName), std::move(s), ppu);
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
            // Unlike an unreadable sprites.json, a malformed entry fails the load of its sprite,
            // so a half-applied entry is dropped with it.
            if (auto it = settings.find(name); it != settings.end())
                if (!ApplySettings(*it, *sprite, (artDir / "sprites.json").string() + ": " + name, error))
                    return nullptr;
            return sprite;
        });
}

}  // namespace engine
