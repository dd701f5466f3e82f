#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/assets.h"

namespace engine {

/// A level map made in the Tiled editor (JSON map format, orthogonal), turned into an object
/// description of the same form a scene file gives (see ContentLoader). Tiled's conventions
/// (y-down pixels, property lists, flip bits in tile numbers, "type" or "class") stop here.
///
/// What becomes what:
/// - the map: an object whose children are its layers, in order (first = drawn first);
///   world units are pixels / the map property "pixelsPerUnit" (default 100), y up, the map's
///   bottom-left corner at the object's origin;
/// - a tile layer: an object with one child per chunk of tiles (a band of up to kChunkRows rows
///   across the layer, drawn by one TileChunkRenderer in the layer's row-by-row order) and,
///   unless the layer property "collider" is false, one solid box per horizontal run of tiles
///   (after its band's chunk), with the layer properties "tag" and "layer" (physics layer),
///   one-way platforms when the layer property "oneWay" is true; "sortingLayer" and
///   "sortingOrder" give the tiles' draw layer, and each box carries it too, as a SpriteRenderer
///   with no sprite (so a collider tells the draw layer of its tiles);
/// - an object layer or a group layer: an object with one child per object or layer; with the
///   layer property "flatten" true, its objects go straight into the parent instead;
/// - an object whose type (or class) is set: a copy of the template of that name, named like the
///   object; without a type, a plain object, with a box collider of its rectangle if it has a
///   size (trigger when its property "trigger" is true) or a sprite if it is a tile object;
/// - an image layer: an object with a SpriteRenderer of the image (tiled across when the layer
///   repeats in x);
/// - custom properties "tag", "layer", "active", "sortingLayer", "sortingOrder", and
///   "Component.field" (a value for that component's field; a string that starts with "[" or "{"
///   is read as JSON, so lists can be given); "Component.field" properties of the map itself
///   set fields of the object that holds the map (a level map's MapScript).
///
/// Tilesets must be collections of images (each tile its own picture, as the game's art is one
/// PNG per sprite), embedded or in a .json/.tsj file beside the map; a tile's sprite is its
/// image's file name without the extension.
struct TiledMap {
    /// How tile layers become objects: chunks of tiles (the game), or one object with its own
    /// SpriteRenderer per tile (the plain form, kept to check the chunks against).
    enum class Layout { Chunks, PerTile };
    /// Rows of a layer in one chunk.
    static constexpr int kChunkRows = 16;

    std::string name;
    std::filesystem::path file;
    nlohmann::json description;  // the object description made from the map

    /// Reads and converts `file`; throws ContentError naming the file and the place.
    static TiledMap Convert(const std::filesystem::path& file, const std::string& name,
                            Layout layout = Layout::Chunks);
    /// Map `name` of the content folder (content/maps/<name>.json), converted and checked once
    /// per process and file version, then shared; throws ContentError. Safe on worker threads.
    static std::shared_ptr<const TiledMap> Read(const std::string& name);
    /// How many times Read converted a file (a file read again only when it changed).
    static int Conversions();
    /// The "map" asset loader: content/maps/<name>.json, through Read.
    static void RegisterLoader();
};
template <>
struct AssetTraits<TiledMap> {
    static constexpr const char* kind = "map";
};

}  // namespace engine
