#include "engine/ui/image.h"

#include <array>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// Adds one quad of local rectangle `r` with texture coordinates (u0, v0) top-left to (u1, v1).
void Quad(std::vector<Vertex>& v, std::vector<int>& idx, const UiMatrix& m, Rect r, float u0, float v0,
          float u1, float v1, Color c) {
    // Indices count from the vertices already in the buffer, so several shapes can share one pair
    // of vectors.
    int base = static_cast<int>(v.size());
    // Local y grows upwards but texture v grows downwards, so the lower corners take v1 and the
    // upper ones v0.
    v.push_back({m.Apply({r.x, r.y}), c, {u0, v1}});
    v.push_back({m.Apply({r.x, r.y + r.h}), c, {u0, v0}});
    v.push_back({m.Apply({r.x + r.w, r.y + r.h}), c, {u1, v0}});
    v.push_back({m.Apply({r.x + r.w, r.y}), c, {u1, v1}});
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// The point where a ray from the centre at `angle` (radians) leaves the square [-1, 1]^2.
Vec2 SquareEdge(float angle) {
    float cs = std::cos(angle), sn = std::sin(angle);
    // Dividing by the larger component puts that one on the edge at exactly 1 or -1: at 30 degrees
    // (0.866, 0.5) becomes (1, 0.577). The larger component of a unit vector is at least 0.707, so
    // this never divides by zero.
    float m = std::max(std::fabs(cs), std::fabs(sn));
    return {cs / m, sn / m};
}

// A radial sweep of `fill` turns from `origin`, as a fan from the centre of `r`.
void Radial(std::vector<Vertex>& v, std::vector<int>& idx, const UiMatrix& m, Rect r, float fill, int origin,
            bool clockwise, Color c) {
    const float startAngles[4] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left
    float start = startAngles[origin & 3];
    float sweep = 2 * kPi * fill * (clockwise ? -1.0f : 1.0f);
    Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    auto vertexAt = [&](Vec2 sq) {
        Vec2 p{centre.x + sq.x * r.w / 2, centre.y + sq.y * r.h / 2};
        return Vertex{m.Apply(p), c, {0.5f + sq.x / 2, 0.5f - sq.y / 2}};
    };
    // The edge is straight between the square's corners, so the fan needs a point at the start,
    // at every corner crossed (at most four in a whole turn) and at the end.
    std::array<float, 8> angles{};
    size_t count = 0;
    angles[count++] = start;
    float step = kPi / 2, dir = clockwise ? -1.0f : 1.0f;
    float corner = kPi / 4 + step * std::floor((start - kPi / 4) / step);
    if (!clockwise) corner += step;
    if (clockwise && std::fabs(corner - start) < 1e-6f) corner -= step;
    for (; dir * (corner - (start + sweep)) < 0 && count + 1 < angles.size(); corner += dir * step)
        angles[count++] = corner;
    angles[count++] = start + sweep;
    int base = static_cast<int>(v.size());
    v.push_back({m.Apply(centre), c, {0.5f, 0.5f}});
    for (size_t i = 0; i < count; ++i) v.push_back(vertexAt(SquareEdge(angles[i])));
    for (size_t i = 1; i + 1 < count + 1; ++i)
        idx.insert(idx.end(), {base, base + static_cast<int>(i), base + static_cast<int>(i) + 1});
}

}  // namespace

// Shrinks one side and shares the slack by the pivot, which keeps the pivot at the local origin. A
// 200 x 100 sprite in a 100 x 100 rectangle becomes 100 x 50, raised by 25 when pivot.y is 0.5.
// Without a sprite, or with a zero or negative size, the rectangle is returned unchanged, which
// also avoids dividing by zero.
Rect Image::DrawnRect(const UiLayout& layout) const {
    Rect r = layout.LocalRect();
    if (!preserveAspect || !sprite || sprite->width <= 0 || sprite->height <= 0 || r.w <= 0 || r.h <= 0)
        return r;
    float spriteRatio = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
    float rectRatio = r.w / r.h;
    if (spriteRatio > rectRatio) {
        float h = r.w / spriteRatio;
        r.y += (r.h - h) * layout.pivot.y;
        r.h = h;
    } else {
        float w = r.h * spriteRatio;
        r.x += (r.w - w) * layout.pivot.x;
        r.w = w;
    }
    return r;
}

void Image::SetNativeSize() {
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt || !sprite) return;
    float k = 100.0f / sprite->pixelsPerUnit;  // the canvas counts 100 pixels per unit
    // With both anchors equal the parent contributes nothing to the size, so sizeDelta alone is
    // the final size.
    rt->anchorMax = rt->anchorMin;
    rt->sizeDelta = {static_cast<float>(sprite->width) * k, static_cast<float>(sprite->height) * k};
}

void Image::Draw(const UiLayout& layout, int canvasOrder, std::optional<Rect> clip) const {
    Color c = DrawColor();
    if (c.a <= 0) return;
    Rect r = DrawnRect(layout);
    if (r.w == 0 || r.h == 0) return;
    // Scratch meshes, kept between frames (drawing is on the main thread only).
    static std::vector<Vertex> v;
    static std::vector<int> idx;
    v.clear();
    idx.clear();
    const UiMatrix& m = layout.toCanvas;
    float fill = Clamp(fillAmount, 0, 1);
    if (type == ImageType::Simple || fill >= 1) {
        Quad(v, idx, m, r, 0, 0, 1, 1, c);
    } else if (fill <= 0) {
        return;
    } else if (fillMethod == FillMethod::Horizontal) {
        float w = r.w * fill;
        if (fillOrigin == 1)
            Quad(v, idx, m, {r.x + r.w - w, r.y, w, r.h}, 1 - fill, 0, 1, 1, c);
        else
            Quad(v, idx, m, {r.x, r.y, w, r.h}, 0, 0, fill, 1, c);
    } else if (fillMethod == FillMethod::Vertical) {
        float h = r.h * fill;
        if (fillOrigin == 1)
            Quad(v, idx, m, {r.x, r.y + r.h - h, r.w, h}, 0, 0, 1, fill, c);
        else
            Quad(v, idx, m, {r.x, r.y, r.w, h}, 0, 1 - fill, 1, 1, c);
    } else {
        Radial(v, idx, m, r, fill, fillOrigin, fillClockwise, c);
    }
    DrawUiGeometry(v, idx, sprite.get(), canvasOrder, clip);
}

// Matching is exact and case-sensitive; an unknown value is reported through ctx and out is not
// assigned.
void FieldTraits<ImageType>::Read(const nlohmann::json& j, ImageType& out, LoadContext& ctx,
                                  std::string_view f) {
    if (j == "Simple")
        out = ImageType::Simple;
    else if (j == "Filled")
        out = ImageType::Filled;
    else
        ctx.Fail(f, "\"Simple\" or \"Filled\"", j);
}

void FieldTraits<FillMethod>::Read(const nlohmann::json& j, FillMethod& out, LoadContext& ctx,
                                   std::string_view f) {
    if (j == "Horizontal")
        out = FillMethod::Horizontal;
    else if (j == "Vertical")
        out = FillMethod::Vertical;
    else if (j == "Radial360")
        out = FillMethod::Radial360;
    else
        ctx.Fail(f, "\"Horizontal\", \"Vertical\" or \"Radial360\"", j);
}

}  // namespace engine
