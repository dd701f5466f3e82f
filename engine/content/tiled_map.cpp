/*
 * Turns a Tiled JSON map into the object description that ContentLoader checks and builds, and
 * caches the result per file. TiledMap::Read looks in the cache first; on a miss Convert parses
 * the file and hands it to a Converter, whose Run walks the layers and returns one JSON tree.
 * Run's order matters: pivots, cell size, scale and tilesets must be in the Converter's fields
 * before the first layer, because each position and tile lookup depends on them. Bad content is
 * reported by throwing ContentError, which the loader registered for "map" turns into an error
 * string.
 */
#include "engine/content/tiled_map.h"

#include <cmath>
#include <map>
#include <mutex>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/content/content_loader.h"
#include "engine/core/field_traits.h"

namespace engine {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Tiled packs these flags into the top four bits of a tile number. For example 0x80000005 is tile
// 5 mirrored left to right, so the bits must be cleared before the number is used as a key.
constexpr std::uint32_t kFlipH = 0x80000000u, kFlipV = 0x40000000u, kFlipD = 0x20000000u,
                        kRotHex = 0x10000000u;

// The picture size is kept as well as the name, since a picture may be larger or smaller than the
// map's cell.
struct Tile {
    std::string sprite;
    float width = 0, height = 0;  // pixels
};

// Holds the state of one conversion: the fields gather tilesets, pivots and sizes as Run proceeds,
// so each map gets a fresh Converter.
class Converter {
  public:
    Converter(fs::path file, TiledMap::Layout layout) : file_(std::move(file)), layout_(layout) {}

    json Run(const json& map, const std::string& name) {
        // Comes before the layers because PicturePosition falls back to the centre for a sprite
        // with no pivot entry.
        LoadPivots();
        Require(map.is_object(), "", "a Tiled map is a JSON object");
        // A map without "orientation" counts as orthogonal; any other value stops the conversion.
        Require(map.value("orientation", std::string("orthogonal")) == "orthogonal", "",
                "only orthogonal maps are supported");
        Require(map.contains("layers") && map["layers"].is_array(), "", "the map has no \"layers\" list");
        // LoadTileset uses the cell size as the default picture size, so it is read before the
        // tilesets.
        tileW_ = Number(map, "tilewidth", "");
        tileH_ = Number(map, "tileheight", "");
        float rows = Number(map, "height", "");
        // World needs the full height in pixels to turn Tiled's downward y into upward y: 10 rows
        // of 100 px give 1000.
        mapHeightPx_ = rows * tileH_;
        json props = Properties(map, "map");
        if (props.contains("pixelsPerUnit")) {
            // World and the collider sizes divide by this value, so zero and negative numbers are
            // refused here.
            Require(props["pixelsPerUnit"].is_number() && props["pixelsPerUnit"].get<float>() > 0, "map",
                    "\"pixelsPerUnit\" must be a positive number");
            ppu_ = props["pixelsPerUnit"].get<float>();
        }
        if (auto ts = map.find("tilesets"); ts != map.end()) {
            Require(ts->is_array(), "tilesets", "expected a list");
            // Every tile number must be known before a layer is converted, as TileOf fails on one
            // it can't find.
            for (auto& t : *ts) LoadTileset(t);
        }
        json root = {{"name", name}, {"children", json::array()}};
        for (auto& layer : map["layers"]) AddLayer(root, layer, "", 0, 0);
        // "Component.field" properties of the map go to the object that holds the map.
        for (auto it = props.begin(); it != props.end(); ++it) {
            if (it.key() == "pixelsPerUnit") continue;
            auto dot = it.key().find('.');
            Require(dot != std::string::npos, "map",
                    "unknown map property \"" + it.key() + "\" (expected pixelsPerUnit or Component.field)");
            // The key is split at its first dot, so "Mover.path.x" sets field "path.x" of "Mover".
            // The indexing creates "set" and the inner object on first use, so a map with no such
            // property gets no "set" at all.
            root["set"][it.key().substr(0, dot)][it.key().substr(dot + 1)] = *it;
        }
        return root;
    }

  private:
    [[noreturn]] void Fail(const std::string& place, const std::string& what) const {
        throw ContentError(file_.string() + ": " + (place.empty() ? std::string("(map)") : place) + ": " +
                           what);
    }
    // Returns only when `ok` holds, so the lines after a call may rely on the condition. The
    // message is built before the call even when all is well, so its arguments must be valid
    // either way.
    void Require(bool ok, const std::string& place, const std::string& what) const {
        if (!ok) Fail(place, what);
    }
    // For numbers that have no sensible default; a missing key and a value of another type both
    // fail with the key's name. Optional numbers are read with value() instead.
    float Number(const json& j, const char* key, const std::string& place) const {
        auto it = j.find(key);
        Require(it != j.end() && it->is_number(), place, std::string("expected a number \"") + key + "\"");
        return it->get<float>();
    }

    // Tiled writes properties as [{"name", "type", "value"}]; older maps as an object.
    json Properties(const json& j, const std::string& place) const {
        // Starts as an empty object rather than null, because callers use value() on the result
        // and that throws on null.
        json out = json::object();
        auto it = j.find("properties");
        if (it == j.end()) return out;
        if (it->is_object()) return *it;
        Require(it->is_array(), place, "\"properties\" must be a list");
        for (auto& p : *it) {
            Require(p.is_object() && p.contains("name") && p.contains("value"), place,
                    "each property needs a \"name\" and a \"value\"");
            json v = p["value"];
            std::string type = p.value("type", std::string("string"));
            if (type == "color" && v.is_string()) {
                // Tiled colours are #AARRGGBB; content colours are #RRGGBBAA.
                std::string s = v.get<std::string>();
                // "#80FF0000" becomes "#FF000080": the six colour digits come first, then the two
                // alpha digits. A colour without alpha has seven characters and is left as it is.
                if (s.size() == 9) v = "#" + s.substr(3) + s.substr(1, 2);
            } else if (type == "string" && v.is_string()) {
                std::string s = v.get<std::string>();
                // Lets a plain text property carry a list or an object: the text "[1, 2, 0]"
                // arrives as a list of three numbers. Text that starts with a bracket but doesn't
                // parse is an error, not a string.
                if (!s.empty() && (s[0] == '[' || s[0] == '{')) {
                    std::string why;
                    if (!ParseJsonText(s, v, why))
                        Fail(place,
                             "property \"" + p["name"].get<std::string>() + "\" is not valid JSON: " + why);
                }
            }
            // If a name occurs twice in the list, the later value wins.
            out[p["name"].get<std::string>()] = v;
        }
        return out;
    }

    void LoadTileset(const json& entry) {
        Require(entry.is_object() && entry.contains("firstgid"), "tilesets",
                "each tileset needs a \"firstgid\"");
        // Taken from the map's entry before an external tileset replaces `ts`, since the number
        // belongs to the map and not to the tileset's file.
        auto first = entry["firstgid"].get<std::uint32_t>();
        json ts = entry;
        fs::path base = file_.parent_path();
        if (entry.contains("source")) {
            // The path of an external tileset is relative to the folder of the map.
            fs::path src = base / entry["source"].get<std::string>();
            std::string error;
            if (!ReadJsonFile(src, ts, error)) Fail("tilesets", error);
            base = src.parent_path();
        }
        std::string place = "tileset \"" + ts.value("name", std::string("?")) + "\"";
        Require(!ts.contains("image"), place,
                "only collections of images are supported (one picture per tile, as the art is one PNG per "
                "sprite)");
        for (auto& t : ts.value("tiles", json::array())) {
            Require(t.contains("id") && t.contains("image"), place,
                    "each tile needs an \"id\" and an \"image\"");
            Tile tile;
            // Only the file name without folder and extension is kept, so "../art/coin.png" names
            // the sprite "coin".
            tile.sprite = fs::path(t["image"].get<std::string>()).stem().string();
            tile.width = t.value("imagewidth", tileW_);
            tile.height = t.value("imageheight", tileH_);
            // Layers use map-wide numbers: with "firstgid" 10, the tile with id 3 is stored under
            // 13.
            tiles_[first + t["id"].get<std::uint32_t>()] = tile;
        }
    }

    const Tile& TileOf(std::uint32_t gid, const std::string& place) const {
        // The key has all four flag bits cleared, so mirrored and plain uses of a tile find the
        // same entry.
        auto it = tiles_.find(gid & ~(kFlipH | kFlipV | kFlipD | kRotHex));
        if (it == tiles_.end())
            Fail(place, "tile number " + std::to_string(gid & 0x0fffffffu) + " is in no tileset");
        return it->second;
    }

    // Converts map pixels, y down from the top, to world units, y up from the map's bottom edge.
    // In a map 1000 px high at 100 pixels per unit, pixel (250, 300) becomes (2.5, 7, 0).
    json World(float px, float py) const { return json::array({px / ppu_, (mapHeightPx_ - py) / ppu_, 0}); }

    // Sprites may have their pivot elsewhere than the centre (content/art/sprites.json, as
    // fractions from the lower-left corner); pictures are placed so they cover the same pixels
    // Tiled shows.
    void LoadPivots() {
        json j;
        std::string error;
        auto file = Assets::ContentRoot() / "art" / "sprites.json";
        // The pivot file is optional: if it is missing or can't be read, every sprite is treated
        // as centred.
        if (!fs::exists(file) || !ReadJsonFile(file, j, error) || !j.is_object()) return;
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it->is_object() && it->contains("pivot") && (*it)["pivot"].is_array() &&
                (*it)["pivot"].size() == 2)
                pivots_[it.key()] = {(*it)["pivot"][0].get<float>(), (*it)["pivot"][1].get<float>()};
    }
    // The world position of the pivot of a `w` x `h` picture whose bottom-left pixel corner is
    // (left, bottom) in map pixels.
    json PicturePosition(const std::string& sprite, float left, float bottom, float w, float h) const {
        auto it = pivots_.find(sprite);
        float fx = it == pivots_.end() ? 0.5f : it->second.first;
        float fy = it == pivots_.end() ? 0.5f : it->second.second;
        // y grows downward in pixels, so moving up to the pivot subtracts. A 100 x 200 picture at
        // left 200, bottom 300 has its centre at pixel (250, 200); with pivot (0.5, 0) the
        // position is (250, 300), on its bottom edge.
        return World(left + fx * w, bottom - fy * h);
    }

    // Applies the common custom properties to `obj`; "Component.field" ones go to "set" or to
    // the object's own components.
    void ApplyProperties(json& obj, const json& props, bool isTemplateCopy, const std::string& place) const {
        for (auto it = props.begin(); it != props.end(); ++it) {
            const std::string& key = it.key();
            if (key == "tag" || key == "layer" || key == "active") {
                obj[key] = *it;
            } else if (key == "sortingLayer" || key == "sortingOrder" || key == "trigger" ||
                       key == "collider" || key == "pixelsPerUnit" || key == "flatten" || key == "oneWay") {
                // read by the converter itself
            } else if (auto dot = key.find('.'); dot != std::string::npos) {
                std::string type = key.substr(0, dot), field = key.substr(dot + 1);
                if (isTemplateCopy) {
                    // A copy's components come from its template, so the value is recorded as an
                    // override instead of adding a component here.
                    obj["set"][type][field] = *it;
                } else {
                    bool found = false;
                    for (auto& c : obj["components"])
                        if (c["type"] == type) {
                            // No break follows, so if the object has several components of this
                            // type, all of them get the value.
                            c[field] = *it;
                            found = true;
                        }
                    // The first property of a missing type adds the component and later ones find
                    // it: "Mover.speed" and "Mover.range" end up in one Mover.
                    if (!found) obj["components"].push_back({{"type", type}, {field, *it}});
                }
            } else {
                Fail(place, "unknown property \"" + key +
                                "\" (expected tag, layer, active, sortingLayer, sortingOrder, trigger, "
                                "collider, oneWay, flatten "
                                "or Component.field)");
            }
        }
    }

    // Optional fields are written only when they differ from the plain case, which keeps the
    // description short and leaves the rest to the component's defaults.
    json SpriteComponent(const std::string& sprite, const json& props, bool flipX, bool flipY) const {
        json c = {{"type", "SpriteRenderer"}, {"sprite", sprite}};
        if (props.contains("sortingLayer")) c["sortingLayerName"] = props["sortingLayer"];
        if (props.contains("sortingOrder")) c["sortingOrder"] = props["sortingOrder"];
        if (flipX) c["flipX"] = true;
        if (flipY) c["flipY"] = true;
        return c;
    }

    // Adds a layer's object to `parent`, or, for a layer with the property "flatten", its
    // objects themselves (so they are direct children of the map, as the finish strip must be).
    void AddLayer(json& parent, const json& layer, const std::string& parentPlace, float offX, float offY) {
        json obj = Layer(layer, parentPlace, offX, offY);
        if (obj.value("flatten", false)) {
            // Only the children move up; the layer's own object, with its name and components, is
            // dropped.
            for (auto& c : obj["children"]) parent["children"].push_back(c);
            return;
        }
        obj.erase("flatten");
        parent["children"].push_back(obj);
    }

    // Converts one layer and, for a group, the layers inside it. The layer's object gets no
    // position of its own; offsets are added into each child's position instead, so they must not
    // be applied again on the layer.
    json Layer(const json& layer, const std::string& parentPlace, float offX, float offY) {
        Require(layer.is_object() && layer.contains("type"), parentPlace, "each layer needs a \"type\"");
        std::string name = layer.value("name", std::string("layer"));
        std::string place = parentPlace.empty() ? name : parentPlace + "/" + name;
        std::string type = layer["type"].get<std::string>();
        // Offsets add up on the way down: a layer offset by 5 inside a group offset by 10 places
        // its contents at 15.
        offX += layer.value("offsetx", 0.0f);
        offY += layer.value("offsety", 0.0f);
        json props = Properties(layer, place);
        json obj = {{"name", name}, {"children", json::array()}, {"components", json::array()}};
        if (!layer.value("visible", true)) obj["active"] = false;
        if (type == "tilelayer") {
            TileLayer(layer, props, obj, place, offX, offY);
        } else if (type == "objectgroup") {
            for (auto& o : layer.value("objects", json::array()))
                obj["children"].push_back(Object(o, props, place, offX, offY));
        } else if (type == "group") {
            for (auto& l : layer.value("layers", json::array()))
                obj["children"].push_back(Layer(l, place, offX, offY));
        } else if (type == "imagelayer") {
            Require(layer.contains("image"), place, "an image layer needs an \"image\"");
            std::string sprite = fs::path(layer["image"].get<std::string>()).stem().string();
            json child = {{"name", sprite},
                          {"components", json::array({SpriteComponent(sprite, props, false, false)})}};
            // An image layer is placed by its top-left corner; the sprite's pivot is its centre.
            float w = layer.value("imagewidth", 0.0f), h = layer.value("imageheight", 0.0f);
            // `offY` is the top edge and PicturePosition wants the bottom one, hence the added
            // height.
            child["position"] = PicturePosition(sprite, offX, offY + h, w, h);
            if (layer.value("repeatx", false)) {
                child["components"][0]["drawMode"] = "Tiled";
                child["components"][0]["size"] = {2 * mapWidthPx() / ppu_, h / ppu_};
            }
            obj["children"].push_back(child);
        } else {
            Fail(place, "unknown layer type \"" + type + "\"");
        }
        // Runs after "visible" was handled, so an "active" property on the layer overrides the
        // hidden state.
        ApplyProperties(obj, props, false, place);
        if (obj["components"].empty()) obj.erase("components");
        // A marker for AddLayer, which replaces the layer by its children when it finds it.
        if (props.value("flatten", false)) obj["flatten"] = true;
        return obj;
    }

    float mapWidthPx() const { return mapWidthPx_; }

    // Adds the pictures of a layer and one solid box per unbroken run of tiles in a row. With the
    // PerTile layout every tile becomes its own object; otherwise a band of rows shares one
    // TileChunkRenderer.
    void TileLayer(const json& layer, const json& props, json& obj, const std::string& place, float offX,
                   float offY) {
        int w = static_cast<int>(Number(layer, "width", place));
        int h = static_cast<int>(Number(layer, "height", place));
        mapWidthPx_ = std::max(mapWidthPx_, static_cast<float>(w) * tileW_);
        Require(layer.contains("data") && layer["data"].is_array(), place,
                "tile data must be a JSON list (set the layer format to CSV in Tiled)");
        const json& data = layer["data"];
        // Guarantees that every `row * w + col` below lies inside the list.
        Require(data.size() == static_cast<size_t>(w) * static_cast<size_t>(h), place,
                "tile data has " + std::to_string(data.size()) + " cells, expected width x height");
        // Tiles are solid unless the layer says otherwise; once "collider" is present, only the
        // value true keeps the boxes.
        bool collider = !props.contains("collider") || props["collider"] == true;
        const bool perTile = layout_ == TiledMap::Layout::PerTile;
        // One chunk per band of rows across the whole layer: a band keeps the row-by-row order
        // in which the tiles are drawn (pictures taller or wider than a cell overlap the same way),
        // and every run of a row stays in one band.
        for (int band = 0; band < h; band += TiledMap::kChunkRows) {
            // The last band is cut short when the row count is not a multiple of kChunkRows.
            const int bandEnd = std::min(h, band + TiledMap::kChunkRows);
            json chunk = {
                {"type", "TileChunkRenderer"}, {"sprites", json::array()}, {"tiles", json::array()}};
            if (props.contains("sortingLayer")) chunk["sortingLayerName"] = props["sortingLayer"];
            if (props.contains("sortingOrder")) chunk["sortingOrder"] = props["sortingOrder"];
            // Numbers the sprites within this band only, matching the "sprites" list of the band's
            // own chunk.
            std::map<std::string, size_t> spriteIndex;
            json boxes = json::array();
            for (int row = band; row < bandEnd; ++row) {
                int runStart = -1;
                float runHeight = 0;
                // Goes one column past the end, where `gid` stays 0, so that a run touching the
                // right edge is closed too. With cells 1 1 0 1 1 the runs close at columns 2 and
                // 5.
                for (int col = 0; col <= w; ++col) {
                    std::uint32_t gid = 0;
                    if (col < w) {
                        const json& cell = data[static_cast<size_t>(row * w + col)];
                        // Refuses negative numbers and fractions before the value is read as
                        // unsigned.
                        Require(cell.is_number_unsigned(), place, "tile data must be tile numbers");
                        gid = cell.get<std::uint32_t>();
                    }
                    if (gid != 0) {
                        const Tile& t = TileOf(gid, place);
                        // Tiled stands each picture on the bottom-left corner of its cell.
                        float left = offX + static_cast<float>(col) * tileW_;
                        float bottom = offY + (static_cast<float>(row) + 1) * tileH_;
                        json position = PicturePosition(t.sprite, left, bottom, t.width, t.height);
                        bool flipX = (gid & kFlipH) != 0, flipY = (gid & kFlipV) != 0;
                        if (perTile) {
                            json picture = SpriteComponent(t.sprite, props, flipX, flipY);
                            picture["fillTile"] = true;  // drawn as a chunk draws its tiles
                            json tile = {
                                {"name", t.sprite + " " + std::to_string(col) + "," + std::to_string(row)},
                                {"position", position},
                                {"components", json::array({picture})}};
                            obj["children"].push_back(tile);
                        } else {
                            // The size is taken before the insertion, so a new sprite's index
                            // equals its place in "sprites". Pictures grass, dirt, grass give
                            // indexes 0, 1, 0.
                            auto [at, added] = spriteIndex.try_emplace(t.sprite, spriteIndex.size());
                            if (added) chunk["sprites"].push_back(t.sprite);
                            json tile = json::array({at->second, position[0], position[1]});
                            // The fourth element appears only for mirrored tiles: 1 for
                            // left-right, 2 for up-down, 3 for both.
                            if (int flips = (flipX ? 1 : 0) | (flipY ? 2 : 0)) tile.push_back(flips);
                            chunk["tiles"].push_back(tile);
                        }
                        if (runStart < 0) runStart = col, runHeight = 0;
                        // The box is as high as the tallest picture in the run but never higher
                        // than a cell: heights 60 and 140 in 100 px cells give 100.
                        runHeight = std::max(runHeight, std::min(t.height, tileH_));
                    } else if (runStart >= 0) {
                        if (collider) {
                            json box = RunBox(props, runStart, col, row, runHeight, offX, offY);
                            if (perTile)
                                obj["children"].push_back(box);
                            else
                                boxes.push_back(box);
                        }
                        // Reset even when the layer has no colliders, so the next tile starts a
                        // new run.
                        runStart = -1;
                    }
                }
            }
            // A band without tiles gets no chunk object. With PerTile the list stays empty, so
            // none is added there either.
            if (!chunk["tiles"].empty())
                obj["children"].push_back(
                    {{"name", "tiles " + std::to_string(band) + "-" + std::to_string(bandEnd - 1)},
                     {"components", json::array({chunk})}});
            // The boxes were held back so that the band's chunk comes before them among the
            // children.
            for (auto& box : boxes) obj["children"].push_back(box);
        }
    }

    // The solid box of the run of tiles from `runStart` to `end` - 1 in `row`.
    json RunBox(const json& props, int runStart, int end, int row, float runHeight, float offX,
                float offY) const {
        float x0 = offX + static_cast<float>(runStart) * tileW_;
        float x1 = offX + static_cast<float>(end) * tileW_;
        // The box covers the run's pictures, which stand on the bottom of their cells.
        float bottom = offY + static_cast<float>(row + 1) * tileH_;
        // `end` is one past the last tile. Columns 3 and 4 of row 2 (`end` 5), with 100 px cells
        // in a map 1000 px high at 100 pixels per unit, give "ground 3-4,2" at (4, 7.5) with size
        // 2 x 1.
        json box = {
            {"name", "ground " + std::to_string(runStart) + "-" + std::to_string(end - 1) + "," +
                         std::to_string(row)},
            {"position", World((x0 + x1) / 2, bottom - runHeight / 2)},
            {"components",
             json::array({{{"type", "BoxCollider2D"}, {"size", {(x1 - x0) / ppu_, runHeight / ppu_}}}})}};
        if (props.contains("tag")) box["tag"] = props["tag"];
        if (props.contains("layer")) box["layer"] = props["layer"];
        if (props.value("oneWay", false)) box["components"][0]["oneWay"] = true;
        // The run is in its tiles' draw layer too (a renderer with no picture), so what lands on
        // it can tell which layer of the map it stands in.
        if (props.contains("sortingLayer")) {
            json layerOnly = SpriteComponent("", props, false, false);
            // Removes the empty name so that the renderer carries only its draw layer and order.
            layerOnly.erase("sprite");
            box["components"].push_back(layerOnly);
        }
        return box;
    }

    json Object(const json& o, const json& layerProps, const std::string& layerPlace, float offX,
                float offY) {
        Require(o.is_object(), layerPlace, "each object must be a JSON object");
        std::string name = o.value("name", std::string());
        std::string place = layerPlace + "/" + (name.empty() ? "(unnamed)" : name) + " (id " +
                            std::to_string(o.value("id", 0)) + ")";
        // Tiled 1.8 writes "type"; 1.9 and later write "class".
        std::string type = o.value("type", std::string());
        if (type.empty()) type = o.value("class", std::string());
        Require(!o.contains("template"), place,
                "Tiled object templates are not supported; use a type instead");
        float x = Number(o, "x", place) + offX, y = Number(o, "y", place) + offY;
        float w = o.value("width", 0.0f), h = o.value("height", 0.0f);
        float rot = o.value("rotation", 0.0f);
        json props = Properties(o, place);
        json obj = json::object();
        bool isTile = o.contains("gid");
        std::uint32_t gid = isTile ? o["gid"].get<std::uint32_t>() : 0;
        // Objects without any size are treated as points too, and their position is used without a
        // shift to a centre.
        bool point = o.value("point", false) || (w == 0 && h == 0);
        // Tile objects are placed by their bottom-left corner, rectangles by their top-left.
        float cx = x + w / 2, cy = isTile ? y - h / 2 : y + h / 2;
        if (point) cx = x, cy = y;
        json position = World(cx, cy);
        if (!type.empty()) {
            // An object with a type becomes a copy of the template of that name; its own shape
            // then adds no sprite or collider.
            obj["template"] = type;
            if (!name.empty()) obj["name"] = name;
        } else {
            obj["name"] = name.empty() ? std::string("object ") + std::to_string(o.value("id", 0)) : name;
            obj["components"] = json::array();
            if (isTile) {
                const Tile& t = TileOf(gid, place);
                json merged = layerProps;
                // The object's properties are laid over the layer's, so its own "sortingLayer"
                // wins and the layer's is the fallback.
                merged.update(props);
                obj["components"].push_back(
                    SpriteComponent(t.sprite, merged, (gid & kFlipH) != 0, (gid & kFlipV) != 0));
                position = PicturePosition(t.sprite, x, y, w, h);
                // Scaled only if the object was resized in Tiled: a 100 px picture drawn 200 px
                // wide gets x scale 2. The checks for a positive size prevent a division by zero.
                if (t.width > 0 && t.height > 0 && (w != t.width || h != t.height))
                    obj["scale"] = {w / t.width, h / t.height, 1};
            } else if (!point) {
                json box = {{"type", "BoxCollider2D"}, {"size", {w / ppu_, h / ppu_}}};
                if (props.value("trigger", false)) box["isTrigger"] = true;
                obj["components"].push_back(box);
            }
        }
        obj["position"] = position;
        if (rot != 0) obj["rotation"] = -rot;  // Tiled turns clockwise
        if (!o.value("visible", true)) obj["active"] = false;
        // Comes after the components and "active" are set, so properties can change the collider
        // or sprite made above and override "visible".
        ApplyProperties(obj, props, !type.empty(), place);
        if (obj.contains("components") && obj["components"].empty()) obj.erase("components");
        return obj;
    }

    fs::path file_;
    TiledMap::Layout layout_;
    // Run replaces the cell size and map height, while `ppu_` stays at 100 unless the map sets it.
    // `mapWidthPx_` is the width of the widest tile layer converted so far.
    float tileW_ = 100, tileH_ = 100, mapHeightPx_ = 0, mapWidthPx_ = 0, ppu_ = 100;
    // Keyed by map-wide tile number without flag bits.
    std::map<std::uint32_t, Tile> tiles_;
    std::map<std::string, std::pair<float, float>> pivots_;
};

}  // namespace

// Always reads the file and bypasses the cache. The result has not been through
// ContentLoader::Check; Read does that.
TiledMap TiledMap::Convert(const fs::path& file, const std::string& name, Layout layout) {
    json map;
    std::string error;
    if (!ReadJsonFile(file, map, error)) throw ContentError(error);
    TiledMap out;
    out.name = name;
    out.file = file;
    try {
        out.description = Converter(file, layout).Run(map, name);
    } catch (const json::exception& e) {
        // Typed reads such as get<std::uint32_t>() throw the JSON library's own exceptions on a
        // wrong type; they are turned into ContentError so that callers have one type to catch.
        throw ContentError(file.string() + ": " + e.what());
    }
    return out;
}

namespace {

// Converted maps by file, with the file's size and time when it was read.
struct MapCache {
    struct Entry {
        std::uintmax_t size = 0;
        fs::file_time_type time;
        std::shared_ptr<const TiledMap> map;
    };
    std::mutex mutex;
    std::map<fs::path, Entry> entries;
    // Counts conversions that succeeded, including those whose result then failed the check.
    int conversions = 0;
};
MapCache& Cache() {
    // Built on first use, and the language guarantees that this happens once even with several
    // threads.
    static MapCache cache;
    return cache;
}

}  // namespace

std::shared_ptr<const TiledMap> TiledMap::Read(const std::string& name) {
    fs::path file = Assets::ContentRoot() / "maps" / (name + ".json");
    std::error_code sizeError, timeError;
    // Size and time are taken before the file is read. If it is changed during the conversion, the
    // stored values no longer match and the next Read converts it again.
    std::uintmax_t size = fs::file_size(file, sizeError);
    fs::file_time_type time = fs::last_write_time(file, timeError);
    MapCache& cache = Cache();
    // One lock over the conversion too: two threads asking for one map convert it once.
    std::lock_guard lock(cache.mutex);
    if (!sizeError && !timeError)
        if (auto it = cache.entries.find(file);
            it != cache.entries.end() && it->second.size == size && it->second.time == time)
            return it->second.map;
    auto m = std::make_shared<TiledMap>(Convert(file, name));
    ++cache.conversions;
    // Throws on bad content before the entry is stored, so only checked maps are handed out from
    // the cache.
    ContentLoader::Check(m->description, m->file.string(), "");
    // Replacing an entry doesn't disturb holders of the older map, whose shared pointers keep it
    // alive. Without a valid size and time nothing is stored, as a later change could not be
    // noticed.
    if (!sizeError && !timeError) cache.entries[file] = {size, time, m};
    return m;
}

int TiledMap::Conversions() {
    MapCache& cache = Cache();
    // Read changes the counter under the same lock, so this can wait for a conversion in progress.
    std::lock_guard lock(cache.mutex);
    return cache.conversions;
}

void TiledMap::RegisterLoader() {
    Assets::RegisterLoader("map",
                           [](const std::string& mapName, std::string& error) -> std::shared_ptr<void> {
                               try {
                                   // A pointer to const can't become shared_ptr<void>, hence the
                                   // cast. The object is the one in the cache, shared by all users
                                   // of the map, so it must not be modified.
                                   return std::const_pointer_cast<TiledMap>(Read(mapName));
                               } catch (const ContentError& e) {
                                   error = e.what();
                                   return nullptr;
                               }
                           });
}

}  // namespace engine
