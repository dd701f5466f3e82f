/*
 * Keeps one process-wide store of loaders and shared assets, the assets keyed by kind and name. A
 * load looks in the cache first and runs the kind's loader only on a miss, so a loader must be
 * registered before the first uncached request. Assets put in by code take the same path and need
 * no loader.
 */
#include "engine/core/assets.h"

namespace engine {
namespace {
struct AssetState {
    std::filesystem::path root = "content";
    std::map<std::string, Assets::Loader> loaders;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<void>> cache;
    Assets::ArrivalCheck arrival;
};
AssetState& State() {
    static AssetState s;
    return s;
}
}  // namespace

const std::filesystem::path& Assets::ContentRoot() {
    return State().root;
}
// Cache keys hold no folder, so without the clearing a name loaded from the old root would still
// be answered with the old asset. Holders of old assets keep them.
void Assets::SetContentRoot(std::filesystem::path root) {
    State().root = std::move(root);
    State().cache.clear();
}

void Assets::RegisterLoader(const std::string& kind, Loader loader) {
    State().loaders[kind] = std::move(loader);
}

std::shared_ptr<void> Assets::LoadRaw(const std::string& kind, const std::string& name, std::string& error) {
    auto& s = State();
    auto key = std::make_pair(kind, name);
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    auto loader = s.loaders.find(kind);
    if (loader == s.loaders.end()) {
        error = "no loader for assets of kind \"" + kind + "\" (wanted \"" + name + "\")";
        return nullptr;
    }
    auto asset = loader->second(name, error);
    // A failure is not cached, so the next request for that name runs the loader again.
    if (asset) s.cache[key] = asset;
    return asset;
}

void Assets::Put(const std::string& kind, const std::string& name, std::shared_ptr<void> asset) {
    State().cache[{kind, name}] = std::move(asset);
}

void Assets::ClearCache() {
    State().cache.clear();
}

size_t Assets::ReleaseUnused(std::initializer_list<std::string_view> kinds) {
    auto& cache = State().cache;
    size_t released = 0;
    // Kind by kind: an animation let go lets go of its pictures, which the next kind then finds
    // held by the cache alone.
    for (std::string_view kind : kinds)
        for (auto it = cache.begin(); it != cache.end();) {
            // A count of 1 is the cache's own reference. Within one kind there is a single pass in
            // name order, so an asset held by a later one of its own kind stays until another
            // call.
            if (it->first.first == kind && it->second.use_count() == 1) {
                it = cache.erase(it);
                ++released;
            } else {
                ++it;
            }
        }
    return released;
}

size_t Assets::CachedCount(std::string_view kind) {
    size_t n = 0;
    for (const auto& [key, asset] : State().cache) n += key.first == kind ? 1 : 0;
    return n;
}

void Assets::SetArrivalCheck(ArrivalCheck check) {
    State().arrival = std::move(check);
}

Assets::Arrival Assets::SceneArrival(const std::string& scene) {
    return State().arrival ? State().arrival(scene) : Arrival{};
}

}  // namespace engine
