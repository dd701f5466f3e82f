#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/template_asset.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"

namespace engine {

/// A stored object tree that can be copied into a scene (content/templates/<name>.json).
struct Template {
    std::string name;
    std::filesystem::path file;
    nlohmann::json root;  // one object description, checked when the template was read
};

struct TiledMap;

/// Level maps met while a file was read and checked, by name, so building uses them as they are.
using MapsRead = std::map<std::string, std::shared_ptr<const TiledMap>>;

/// A scene file, read and checked, not yet built.
struct SceneData {
    std::string name;
    std::filesystem::path file;
    nlohmann::json root;
    MapsRead maps;  // the Tiled maps the scene names, already converted and checked
};

/// Project-wide content settings (content/project.json): tags, layer names, draw layers and
/// the sections other services read (physics).
struct ProjectSettings {
    std::vector<std::string> tags;
    std::map<std::string, int> layers;       // physics layer names to numbers
    std::vector<std::string> sortingLayers;  // draw layers, back to front
    nlohmann::json raw;                      // the whole file, for services' own sections

    /// The settings of the running game (empty until loaded).
    static ProjectSettings& Current();
    /// Reads `file`; false with `error` set (file and place) if it is unusable.
    static bool Load(const std::filesystem::path& file, std::string& error);
};

/// How deep lists and objects may nest in a JSON document the game reads.
inline constexpr std::size_t kMaxJsonDepth = 256;

/// Parses JSON `text`; false with `error` = "<line>:<column>: <what>" for a syntax error, a number
/// too large for a double, or lists and objects nested deeper than kMaxJsonDepth.
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error);

/// Reads JSON from `file` (at most kMaxFileBytes); when it cannot, `error` is
/// "<file>:<line>:<column>: <what>", or "<file>: <what>" when the file itself cannot be read.
bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& error);

/// Builds scenes and templates from the content folder. Object descriptions look like
///
///     {"name": "Coin", "tag": "coin", "layer": 0, "active": true,
///      "position": [x, y, z], "rotation": degrees, "scale": [x, y, z],
///      "components": [{"type": "SpriteRenderer", "sprite": "coin"}],
///      "children": [ ... ]}
///
/// or {"template": "Coin", ...overrides..., "set": {"CoinScript": {"value": 2}}} for a copy of a
/// template. Object references in fields are paths: "." (the object itself), "./a/b" (below
/// it), "../a" (from its parent), "~/a/b" (from the template or top object it belongs to) and
/// "/a/b" (from the scene's roots).
class ContentLoader : public SceneSource {
  public:
    std::shared_ptr<const SceneData> Read(const std::string& name, std::string& error) override;
    bool Build(const SceneData& data, Scene& scene, std::string& error) override;
    GameObject* BuildTemplate(const Template& t, Scene& scene, Transform* parent,
                              std::string& error) override;

    /// Registers the "template" asset loader (content/templates/<name>.json).
    static void RegisterTemplateLoader();
    /// Reads and checks a template file.
    static std::shared_ptr<Template> ReadTemplate(const std::string& name, std::string& error);
    /// Checks one object description (structure, component and field names, templates exist).
    /// Throws ContentError naming `file` and the object path.
    /// Maps named by "map" are converted and checked too, and kept in `maps` when given.
    static void Check(const nlohmann::json& obj, const std::string& file, const std::string& path,
                      MapsRead* maps = nullptr);
};

/// Reads content/scenes.json (the scene list: {"scenes": ["first", "second", ...]}).
bool ReadSceneList(const std::filesystem::path& file, std::vector<std::string>& out, std::string& error);

}  // namespace engine
