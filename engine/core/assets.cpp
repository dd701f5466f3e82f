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
    if (asset) s.cache[key] = asset;
    return asset;
}

void Assets::Put(const std::string& kind, const std::string& name, std::shared_ptr<void> asset) {
    State().cache[{kind, name}] = std::move(asset);
}

void Assets::ClearCache() {
    State().cache.clear();
}

void Assets::SetArrivalCheck(ArrivalCheck check) {
    State().arrival = std::move(check);
}

Assets::Arrival Assets::SceneArrival(const std::string& scene) {
    return State().arrival ? State().arrival(scene) : Arrival{};
}

}  // namespace engine
