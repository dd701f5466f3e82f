#include "engine/render/texture_cache.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/sprite.h"

namespace engine {

namespace {
std::mutex gCachesMutex;
std::vector<TextureCache*>& Caches() {
    static std::vector<TextureCache*> caches;
    return caches;
}
}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {
    std::lock_guard lock(gCachesMutex);
    Caches().push_back(this);
}

TextureCache::~TextureCache() {
    std::lock_guard lock(gCachesMutex);
    auto& all = Caches();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

SDL_Texture* TextureCache::Get(const Sprite& sprite) {
    std::lock_guard lock(gCachesMutex);
    if (auto it = textures_.find(sprite.id()); it != textures_.end()) return it->second.get();
    std::shared_ptr<const SDL_Surface> pixels = sprite.Pixels();
    if (!pixels) return nullptr;  // logged by the sprite
    TexturePtr tex(SDL_CreateTextureFromSurface(renderer_, const_cast<SDL_Surface*>(pixels.get())));
    if (!tex) {
        Log::Error("sprite \"" + sprite.name + "\": no texture: " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
    // The texture holds the image now; the sprite's own copy goes unless it is wanted.
    sprite.ReleasePixels();
    SDL_Texture* raw = tex.get();
    textures_.emplace(sprite.id(), std::move(tex));
    return raw;
}

TextureCache* TextureCache::For(SDL_Renderer* renderer) {
    std::lock_guard lock(gCachesMutex);
    for (auto* c : Caches())
        if (c->renderer_ == renderer) return c;
    return nullptr;
}

void TextureCache::Forget(std::uint64_t id) {
    std::lock_guard lock(gCachesMutex);
    for (auto* c : Caches()) c->textures_.erase(id);
}

}  // namespace engine
