#include "engine/render/texture_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/render/draw_list.h"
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
    if (auto it = textures_.find(sprite.id()); it != textures_.end()) return it->second.texture.get();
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
    const size_t bytes = static_cast<size_t>(pixels->w) * static_cast<size_t>(pixels->h) * 4;
    textures_.emplace(sprite.id(), Held{std::move(tex), bytes});
    bytes_ += bytes;
    return raw;
}

bool TextureCache::Has(const Sprite& sprite) const {
    std::lock_guard lock(gCachesMutex);
    return textures_.contains(sprite.id());
}

size_t TextureCache::Prepare(const DrawList& list, long maxTexels) {
    if constexpr (!platform::kWorkerThreads) return 0;
    std::vector<const Sprite*>& wanted = wanted_;
    wanted.clear();
    {
        std::lock_guard lock(gCachesMutex);
        long texels = 0;
        for (const DrawList::Pass* pass : {&list.world, &list.ui, &list.immediate})
            for (const DrawList::Item& item : pass->items)
                if (item.sprite && !textures_.contains(item.sprite->id()) && !item.sprite->holdsPixels()) {
                    texels += static_cast<long>(item.sprite->width) * item.sprite->height;
                    if (maxTexels >= 0 && texels > maxTexels) break;
                    wanted.push_back(item.sprite);
                }
    }
    // Each sprite once (sorting in place: nothing allocated in a frame with nothing to decode).
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    if (wanted.size() < 2) return 0;  // one image decodes as fast where it is drawn
    // The decoders are loaded once on this thread, so the workers only decode.
    IMG_Init(IMG_INIT_PNG);
    // Biggest images first, so the last one started is not the one everyone waits for.
    std::sort(wanted.begin(), wanted.end(), [](const Sprite* a, const Sprite* b) {
        return static_cast<long>(a->width) * a->height > static_cast<long>(b->width) * b->height;
    });
#ifdef __EMSCRIPTEN__
    const unsigned workers = 1;  // the browser build has no threads: decode here, one by one
#else
    const unsigned workers = std::min<unsigned>(
        {8u, std::max(1u, std::thread::hardware_concurrency()), static_cast<unsigned>(wanted.size())});
#endif
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < wanted.size(); i = next++) wanted[i]->PrepareQuietly();
    };
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < workers; ++i)
        threads.emplace_back([&] {
            work();
            // A failed decode leaves SDL's error text in this thread's storage, which SDL only
            // frees by itself for threads it started.
            SDL_TLSCleanup();
        });
    work();
    for (auto& t : threads) t.join();
    return wanted.size();
}

TextureCache* TextureCache::For(SDL_Renderer* renderer) {
    std::lock_guard lock(gCachesMutex);
    for (auto* c : Caches())
        if (c->renderer_ == renderer) return c;
    return nullptr;
}

void TextureCache::Forget(std::uint64_t id) {
    std::lock_guard lock(gCachesMutex);
    for (auto* c : Caches())
        if (auto it = c->textures_.find(id); it != c->textures_.end()) {
            c->bytes_ -= it->second.bytes;
            c->textures_.erase(it);
        }
}

}  // namespace engine
