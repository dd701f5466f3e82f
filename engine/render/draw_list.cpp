/*
 * Collects what is drawn in a frame and puts it in drawing order. The free Draw functions look up
 * the active list, return early when there is none or its frame is not drawn, and otherwise append
 * an item to the world, interface or immediate pass and fill in its fields. Mesh items hold ranges
 * into vertex and index arrays shared by their pass, so sorting moves items and leaves those
 * arrays alone. Holds on a still world are kept apart from the list, so clearing it does not
 * release them.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <set>
#include <string>

#include "engine/content/content_loader.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"

namespace engine {

namespace {
// Not owned: unbind it with SetActive(nullptr) before the list is destroyed.
DrawList* gActive = nullptr;
// The pointer only identifies the holder; it is compared, never dereferenced.
struct StillHolder {
    const void* holder;
    bool settled;
};
std::vector<StillHolder> gStillHolders;
}  // namespace

// Keeps one entry per holder, so holds do not nest: hold, hold again, then a single release leaves
// no entry. Releasing an unknown holder does nothing.
void HoldWorldStill(const void* holder, bool hold, bool settled) {
    auto at = std::find_if(gStillHolders.begin(), gStillHolders.end(),
                           [&](const StillHolder& h) { return h.holder == holder; });
    if (at == gStillHolders.end()) {
        if (hold) gStillHolders.push_back({holder, settled});
    } else if (hold) {
        // A repeated hold replaces the flag, so leaving out `settled` turns a settled holder back
        // to unsettled.
        at->settled = settled;
    } else {
        gStillHolders.erase(at);
    }
}

bool WorldHeldStill() {
    return !gStillHolders.empty();
}

bool WorldStillSettled() {
    // all_of is true for an empty list, hence the separate check that something holds the world.
    return !gStillHolders.empty() && std::all_of(gStillHolders.begin(), gStillHolders.end(),
                                                 [](const StillHolder& h) { return h.settled; });
}

int SortingLayerIndex(std::string_view name) {
    const auto& layers = ProjectSettings::Current().sortingLayers;
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == name) return static_cast<int>(i);
    int fallback = 0;
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == "Default") fallback = static_cast<int>(i);
    // "Default" itself gets here only when the list lacks it; it then maps to 0 without a warning.
    if (name != "Default") {
        static std::set<std::string, std::less<>> warned;
        if (warned.insert(std::string(name)).second)
            Log::Warning("unknown draw layer \"" + std::string(name) + "\": drawn in \"Default\"");
    }
    return fallback;
}

void DrawList::Pass::Clear() {
    items.clear();
    vertices.clear();
    indices.clear();
}

DrawList* DrawList::Active() {
    return gActive;
}
void DrawList::SetActive(DrawList* list) {
    gActive = list;
}

// The returned reference lasts only until the next item is added to the same pass, which may move
// the vector's storage.
DrawList::Item& DrawList::AddSprite(Pass& pass, const Sprite& sprite) {
    Item& it = pass.items.emplace_back();
    it.kind = Item::Kind::Sprite;
    // Null when no shared_ptr owns the sprite; the raw pointer below is then all the item has.
    it.keep = sprite.weak_from_this().lock();
    it.sprite = &sprite;
    it.seq = seq_++;
    return it;
}

DrawList::Item& DrawList::AddPlain(Pass& pass) {
    Item& it = pass.items.emplace_back();
    it.kind = Item::Kind::Sprite;
    it.seq = seq_++;
    return it;
}

// Copied indices stay relative to the mesh's own vertices. After a 4-vertex mesh, the next one
// gets firstVertex 4 while its indices still start at 0, so whoever draws it must add firstVertex.
DrawList::Item& DrawList::AddMesh(Pass& pass, std::span<const Vertex> v, std::span<const int> indices,
                                  const Sprite* texture) {
    Item& it = pass.items.emplace_back();
    it.kind = Item::Kind::Geometry;
    if (texture) it.keep = texture->weak_from_this().lock();
    it.sprite = texture;
    it.firstVertex = static_cast<std::uint32_t>(pass.vertices.size());
    it.vertexCount = static_cast<std::uint32_t>(v.size());
    it.firstIndex = static_cast<std::uint32_t>(pass.indices.size());
    pass.vertices.insert(pass.vertices.end(), v.begin(), v.end());
    // Indices outside the mesh would read past it: such triangles are dropped.
    const int count = static_cast<int>(v.size());
    // One or two leftover indices are ignored: 7 indices give at most two triangles.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (indices[i] < 0 || indices[i] >= count || indices[i + 1] < 0 || indices[i + 1] >= count ||
            indices[i + 2] < 0 || indices[i + 2] >= count)
            continue;
        pass.indices.insert(pass.indices.end(), {indices[i], indices[i + 1], indices[i + 2]});
    }
    // Counted after the filtering, so it can be smaller than the input, or 0 if every triangle was
    // dropped.
    it.indexCount = static_cast<std::uint32_t>(pass.indices.size()) - it.firstIndex;
    it.seq = seq_++;
    return it;
}

// std::sort is not stable, so each comparison ends with `seq` to keep equal items in submission
// order.
void DrawList::Sort() {
    std::sort(world.items.begin(), world.items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.pos.z != b.pos.z) return a.pos.z > b.pos.z;
        return a.seq < b.seq;
    });
    std::sort(ui.items.begin(), ui.items.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.seq < b.seq;
    });
    // Lower depth is drawn later, on top.
    std::sort(immediate.items.begin(), immediate.items.end(), [](const Item& a, const Item& b) {
        // Here `layer` holds the depth: depth 10 sorts before depth -1000, which ends up on top.
        if (a.layer != b.layer) return a.layer > b.layer;
        return a.seq < b.seq;
    });
}

void DrawList::Clear() {
    world.Clear();
    ui.Clear();
    immediate.Clear();
    // Restarting is fine because numbers are only compared between items collected since the last
    // Clear.
    seq_ = 0;
}

void DrawSprite(const Sprite& sprite, Vec3 worldPos, float rotationDeg, Vec2 scale, Color color,
                int layerIndex, int order, bool flipX, bool flipY) {
    DrawList* list = DrawList::Active();
    if (!list || !list->drawing) return;
    auto& it = list->AddSprite(list->world, sprite);
    it.pos = worldPos;
    it.rotation = rotationDeg;
    it.scale = scale;
    it.color = color;
    it.layer = layerIndex;
    it.order = order;
    it.flipX = flipX;
    it.flipY = flipY;
}

void DrawTile(const Sprite& sprite, Vec3 worldPos, float rotationDeg, Vec2 scale, Color color, int layerIndex,
              int order, bool flipX, bool flipY) {
    DrawList* list = DrawList::Active();
    // Repeats DrawSprite's check: if that call added nothing, back() below would mark an earlier
    // item or read an empty vector.
    if (!list || !list->drawing) return;
    DrawSprite(sprite, worldPos, rotationDeg, scale, color, layerIndex, order, flipX, flipY);
    list->world.items.back().tile = true;
}

void DrawGeometry(std::span<const Vertex> v, std::span<const int> indices, const Sprite* texture,
                  int layerIndex, int order, float z) {
    DrawList* list = DrawList::Active();
    if (!list || !list->drawing || v.empty() || indices.size() < 3) return;
    auto& it = list->AddMesh(list->world, v, indices, texture);
    it.layer = layerIndex;
    it.order = order;
    // Only z is set, as the sort key; the vertices already carry their world positions.
    it.pos.z = z;
}

void DrawUiGeometry(std::span<const Vertex> v, std::span<const int> indices, const Sprite* texture,
                    int canvasOrder, std::optional<Rect> clip) {
    DrawList* list = DrawList::Active();
    if (!list || !list->drawing || v.empty() || indices.size() < 3) return;
    auto& it = list->AddMesh(list->ui, v, indices, texture);
    it.order = canvasOrder;
    it.clip = clip;
}

void DrawTextureOnScreen(const Sprite& sprite, Rect screenRect, Color color, int depth) {
    DrawList* list = DrawList::Active();
    if (!list || !list->drawing || color.a <= 0) return;
    auto& it = list->AddSprite(list->immediate, sprite);
    // In this pass `pos` is the top-left corner and `scale` the size, both in window pixels,
    // unlike the world pass where `scale` is a factor.
    it.pos = {screenRect.x, screenRect.y, 0};
    it.scale = {screenRect.w, screenRect.h};
    it.color = color;
    it.layer = depth;
}

void DrawRectOnScreen(Rect screenRect, Color color, int depth) {
    DrawList* list = DrawList::Active();
    if (!list || !list->drawing || color.a <= 0) return;
    auto& it = list->AddPlain(list->immediate);
    it.pos = {screenRect.x, screenRect.y, 0};
    it.scale = {screenRect.w, screenRect.h};
    it.color = color;
    it.layer = depth;
}

// Returns the shared colour itself, so a change stays in force for later callers until it is set
// back.
Color& GuiColor() {
    static Color color{1, 1, 1, 1};
    return color;
}

bool IsDrawingFrame() {
    DrawList* list = DrawList::Active();
    return list && list->drawing;
}

}  // namespace engine
