#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

/// Maps an asset class to its kind name in content ("sprite", "clip", "font", "template" ...).
/// Each module that defines an asset type specialises it next to the type.
template <class T>
struct AssetTraits;

/// Named assets loaded from the content folder on first use and shared afterwards. Modules
/// register one loader per kind; content names an asset by its name alone.
class Assets {
  public:
    /// A loader gets the asset's name and returns it, or nullptr with `error` set.
    using Loader = std::function<std::shared_ptr<void>(const std::string& name, std::string& error)>;

    /// The content folder (scenes, templates, art, sounds ...).
    static const std::filesystem::path& ContentRoot();
    static void SetContentRoot(std::filesystem::path root);
    /// Registers (or replaces) the loader for `kind`.
    static void RegisterLoader(const std::string& kind, Loader loader);
    /// Loads or returns the cached asset; nullptr with `error` set when it cannot be had.
    static std::shared_ptr<void> LoadRaw(const std::string& kind, const std::string& name,
                                         std::string& error);
    /// Typed form of LoadRaw.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& name, std::string& error) {
        return std::static_pointer_cast<T>(LoadRaw(AssetTraits<T>::kind, name, error));
    }
    /// Typed load that ignores the reason of a failure.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& name) {
        std::string error;
        return Load<T>(name, error);
    }
    /// Puts an asset made in code into the cache (tests, generated assets).
    static void Put(const std::string& kind, const std::string& name, std::shared_ptr<void> asset);
    /// Forgets every cached asset (loaders stay).
    static void ClearCache();
    /// Forgets the cached assets of the kinds in `kinds`, in that order, that nothing but the
    /// cache holds: what a scene that went used alone (its pictures, their textures, its sounds)
    /// is let go instead of kept for the rest of the run. Returns how many went.
    static size_t ReleaseUnused(std::initializer_list<std::string_view> kinds);
    /// How many assets of `kind` the cache holds.
    static size_t CachedCount(std::string_view kind);

    /// Content that is still on its way: the browser build downloads what the later screens
    /// need in the background. For a scene: whether all its files are there, and how much of
    /// what it waits for has come (0..1).
    struct Arrival {
        bool ready = true;
        float fraction = 1;
    };
    using ArrivalCheck = std::function<Arrival(const std::string& scene)>;
    /// Sets how arrival is checked (empty: all content is always there, as on the desktop).
    static void SetArrivalCheck(ArrivalCheck check);
    /// Whether scene `scene`'s files are there yet.
    static Arrival SceneArrival(const std::string& scene);
};

}  // namespace engine
