/*
 * Identifies the version of a level's map by a hash. HashOfLevelMap reads the active scene's JSON
 * file, lets MapOfObject find the map given for the object, loads that map and hashes its
 * converted description with HashText. The early returns leave both strings empty, so a name comes
 * only together with a hash.
 */
#include "game/level/level_map_hash.h"

#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/content/content_loader.h"
#include "engine/content/tiled_map.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"

namespace game {
namespace {

// The value of "map" on the scene object named `name` in a scene or template description.
const nlohmann::json* MapOfObject(const nlohmann::json& obj, const std::string& name) {
    if (obj.is_object()) {
        // A match without a string "map" does not end the search: it goes on depth first, and the
        // first object that has both wins.
        if (obj.value("name", std::string()) == name)
            if (auto m = obj.find("map"); m != obj.end() && m->is_string()) return &*m;
        for (const char* list : {"objects", "children"})
            if (auto c = obj.find(list); c != obj.end() && c->is_array())
                for (const auto& child : *c)
                    if (const auto* found = MapOfObject(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

std::string HashText(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : bytes) {
        // Through unsigned char, since a negative char would be sign-extended and change the upper
        // bits of h as well.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    // Sixteen digits and the terminating null; the format pads with zeros, so the length is fixed.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

LevelMapHash HashOfLevelMap(const std::string& levelObject) {
    LevelMapHash out;
    if (!engine::Engine::Exists()) return out;
    // The scene file names the map the level's object was built from.
    const auto scene =
        engine::Assets::ContentRoot() / "scenes" / (engine::Engine::Get().ActiveScene().name() + ".json");
    nlohmann::json description;
    std::string error;
    if (!engine::ReadJsonFile(scene, description, error)) return out;
    const nlohmann::json* map = MapOfObject(description, levelObject);
    if (!map) return out;
    auto tiled = engine::Assets::Load<engine::TiledMap>(map->get<std::string>(), error);
    if (!tiled) return out;
    out.mapName = map->get<std::string>();
    out.hash = HashText(tiled->description.dump());
    return out;
}

}  // namespace game
