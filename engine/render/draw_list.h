#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Sprite;

/// One corner of a drawn triangle mesh: position (world units, or canvas pixels in the
/// interface pass), colour (multiplied with the texture) and texture coordinates (0..1, v down).
struct Vertex {
    Vec2 pos;
    Color color{1, 1, 1, 1};
    Vec2 uv;
};

/// Index of the draw layer `name` in ProjectSettings::Current().sortingLayers (back to front).
/// An unknown name goes to "Default" (index of "Default" in the list, or 0), with one warning
/// per name.
int SortingLayerIndex(std::string_view name);

// ---- world pass ------------------------------------------------------------------------------
// Submissions made any time during a frame (components' LateUpdate, systems' Render ...) are
// drawn at the end of the frame through the main camera, sorted by draw layer, then order
// within the layer, then z (larger z is farther away and drawn first), then submission order.
// Sprites passed by reference must be owned by a shared_ptr (assets are) or outlive the frame.

/// Draws `sprite` with its pivot at `worldPos`, rotated `rotationDeg` counter-clockwise, scaled
/// by `scale` (negative mirrors), tinted by `color`.
void DrawSprite(const Sprite& sprite, Vec3 worldPos, float rotationDeg, Vec2 scale, Color color,
                int layerIndex, int order, bool flipX = false, bool flipY = false);
/// The same for one tile of a fill: drawn upright, its edges go out to whole screen pixels, so
/// tiles side by side meet (or overlap by less than a pixel) at any zoom, never leaving a seam.
void DrawTile(const Sprite& sprite, Vec3 worldPos, float rotationDeg, Vec2 scale, Color color, int layerIndex,
              int order, bool flipX, bool flipY);
/// Draws triangles (`indices` in threes) with positions in world units; `texture` may be null
/// for plain colour. `z` only orders the mesh against others of the same layer and order.
void DrawGeometry(std::span<const Vertex> v, std::span<const int> indices, const Sprite* texture,
                  int layerIndex, int order, float z = 0);

// ---- interface pass --------------------------------------------------------------------------
// Canvas space: reference pixels (1700 x 960), origin bottom-left, y up, letterboxed to the
// window. Items are drawn after the world, by canvas order, then in submission order.

/// Triangles in canvas pixels; `clip` (canvas pixels) limits drawing to a rectangle.
void DrawUiGeometry(std::span<const Vertex> v, std::span<const int> indices, const Sprite* texture,
                    int canvasOrder, std::optional<Rect> clip = std::nullopt);

// ---- immediate-mode pass ---------------------------------------------------------------------
// Screen space: window pixels, `screenRect` = (left, top, width, height), y down. Drawn last,
// over the world and every canvas. Lower depth is drawn later, on top (depth -1000 covers
// everything drawn with a higher depth); equal depths keep submission order.

/// Stretches `sprite` over `screenRect`, tinted by `color`.
void DrawTextureOnScreen(const Sprite& sprite, Rect screenRect, Color color, int depth);
/// Fills `screenRect` with `color`.
void DrawRectOnScreen(Rect screenRect, Color color, int depth);
/// The current colour of the immediate-mode interface (white); callers multiply their own tint.
Color& GuiColor();

// ---- a still world ----------------------------------------------------------------------------
// While a popup covers a stopped level, the world and the interface under the popup's dim do not
// change: the renderer draws them once into a picture and shows that picture each frame, the dim
// folded into it (see Renderer), until the last holder lets go. A new window size draws it anew.

/// `holder` starts (true) or stops (false) holding the world still; any number may hold it.
/// `settled`: the holder's dim has stopped changing and may be drawn into the held picture.
void HoldWorldStill(const void* holder, bool hold, bool settled = false);
/// True while anything holds the world still.
bool WorldHeldStill();
/// True while the world is held and every holder's dim has settled.
bool WorldStillSettled();

/// True when this frame's submissions will be drawn (a headless run draws only frames it
/// captures); callers may skip building geometry otherwise.
bool IsDrawingFrame();

/// The frame's collected submissions. The renderer owns one and makes it active; with no active
/// list every Draw call above does nothing.
class DrawList {
  public:
    /// What one submission draws.
    struct Item {
        enum class Kind { Sprite, Geometry } kind = Kind::Sprite;
        std::shared_ptr<const Sprite> keep;  // keeps an owned sprite alive until drawn
        const Sprite* sprite = nullptr;
        Vec3 pos;
        float rotation = 0;
        Vec2 scale{1, 1};
        Color color;
        bool flipX = false, flipY = false;
        bool tile = false;  // edges out to whole pixels when drawn upright (DrawTile)
        std::uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        std::optional<Rect> clip;
        int layer = 0, order = 0;
        std::uint64_t seq = 0;
    };
    /// One pass's items and the vertices and indices their meshes use.
    struct Pass {
        std::vector<Item> items;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        void Clear();
    };

    Pass world, ui, immediate;

    /// The list that receives submissions, or nullptr.
    static DrawList* Active();
    /// Makes `list` the receiving one (nullptr stops collecting).
    static void SetActive(DrawList* list);
    /// Whether the active list's frame is drawn (see IsDrawingFrame).
    bool drawing = true;

    /// Adds a mesh to `pass`; returns the new item for the caller to fill in.
    Item& AddMesh(Pass& pass, std::span<const Vertex> v, std::span<const int> indices, const Sprite* texture);
    /// Adds a sprite item to `pass`.
    Item& AddSprite(Pass& pass, const Sprite& sprite);
    /// Adds an untextured item (a plain rectangle) to `pass`.
    Item& AddPlain(Pass& pass);
    /// Sorts each pass into drawing order (the renderer calls it once per drawn frame).
    void Sort();
    /// Empties every pass.
    void Clear();

  private:
    std::uint64_t seq_ = 0;
};

}  // namespace engine
