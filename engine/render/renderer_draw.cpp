// The drawing passes of a frame: world through the camera, canvases, immediate-mode items.
//
// Drawing allocates nothing once its scratch buffers have grown to the frame's size. Meshes and
// pictures that follow each other with the same texture and blending go to SDL as one batch of
// triangles, their tints in the vertex colours, so texture colour and alpha are set only when they
// change. Nothing is drawn that is off screen or hidden under an opaque picture that covers the
// view or the whole screen, and the screen is not cleared under such a picture.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/sprite.h"
#include "engine/render/texture_cache.h"

namespace engine {

namespace {

// Clamping comes first because converting an out-of-range float to Uint8 is undefined. The added
// 0.5 turns truncation into rounding: 0.5 gives 127.5 + 0.5 = 128.
Uint8 Channel(float v) {
    return static_cast<Uint8>(Clamp(v, 0, 1) * 255.0f + 0.5f);
}
SDL_Color ToSdl(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

// Rounds the two edges rather than the position and the size, so rectangles that share an edge
// still share it in pixels. With x = 10.4 and w = 5.3 the edges go to 10 and 16, a width of 6,
// where rounding w alone would give 5.
SDL_Rect ToPixels(Rect r) {
    int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    int x1 = static_cast<int>(std::lround(r.x + r.w)), y1 = static_cast<int>(std::lround(r.y + r.h));
    return {x0, y0, x1 - x0, y1 - y0};
}

constexpr SDL_Color kWhite{255, 255, 255, 255};
// Largest turned picture (pixels a side) SDL's software renderer is given as triangles.
constexpr float kSoftwareMeshMax = 256;

// Texture state is set only when it changes: SDL flushes its own batch on every change and the
// software renderer rebuilds its blitter.
void SetMods(SDL_Texture* tex, SDL_Color c) {
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetTextureColorMod(tex, &r, &g, &b);
    if (r != c.r || g != c.g || b != c.b) SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_GetTextureAlphaMod(tex, &a);
    if (a != c.a) SDL_SetTextureAlphaMod(tex, c.a);
}
// SDL's software renderer stretches a blended or tinted copy smoothly only through two
// temporary images per copy; it stretches by nearest texel without them.
void SetNearest(SDL_Texture* tex) {
    SDL_ScaleMode mode = SDL_ScaleModeLinear;
    SDL_GetTextureScaleMode(tex, &mode);
    if (mode != SDL_ScaleModeNearest) SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
}
void SetBlend(SDL_Texture* tex, bool blend) {
    SDL_BlendMode want = blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE, now = SDL_BLENDMODE_INVALID;
    SDL_GetTextureBlendMode(tex, &now);
    if (now != want) SDL_SetTextureBlendMode(tex, want);
}

// ---- screen areas ------------------------------------------------------------------------------

float PolygonArea(const SDL_FPoint* p, int n) {
    float twice = 0;
    for (int i = 0; i < n; ++i) {
        const SDL_FPoint &a = p[i], &b = p[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) * 0.5f;
}

// The corners of `in` on the inner side of one edge of a rectangle (Sutherland-Hodgman).
template <class Inside, class Cross>
int KeepInside(const SDL_FPoint* in, int n, SDL_FPoint* out, Inside inside, Cross cross) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const SDL_FPoint &a = in[i], &b = in[(i + 1) % n];
        bool ia = inside(a), ib = inside(b);
        if (ia) out[m++] = a;
        if (ia != ib) out[m++] = cross(a, b);
    }
    return m;
}

struct Box {
    float x0, y0, x1, y1;
};
Box BoxOf(const SDL_Rect& r) {
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.w),
            static_cast<float>(r.y + r.h)};
}
Box Bounds(const SDL_FPoint* p, int n) {
    Box b{p[0].x, p[0].y, p[0].x, p[0].y};
    for (int i = 1; i < n; ++i) {
        b.x0 = std::min(b.x0, p[i].x), b.x1 = std::max(b.x1, p[i].x);
        b.y0 = std::min(b.y0, p[i].y), b.y1 = std::max(b.y1, p[i].y);
    }
    return b;
}
bool Overlaps(const Box& a, const Box& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}
bool Inside(const Box& inner, const Box& outer) {
    return inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.y0 >= outer.y0 && inner.y1 <= outer.y1;
}

// The area of the convex polygon `p` (at most four corners) that lies inside `clip`: the pixels
// drawing it writes.
float AreaInside(const SDL_FPoint* p, int n, const Box& clip) {
    Box b = Bounds(p, n);
    if (!Overlaps(b, clip)) return 0;
    if (Inside(b, clip)) return PolygonArea(p, n);
    SDL_FPoint a[12], c[12];
    auto at = [](const SDL_FPoint& u, const SDL_FPoint& v, float t) {
        return SDL_FPoint{u.x + (v.x - u.x) * t, u.y + (v.y - u.y) * t};
    };
    int m = KeepInside(
        p, n, a, [&](SDL_FPoint q) { return q.x >= clip.x0; },
        [&](SDL_FPoint u, SDL_FPoint v) { return at(u, v, (clip.x0 - u.x) / (v.x - u.x)); });
    m = KeepInside(
        a, m, c, [&](SDL_FPoint q) { return q.x <= clip.x1; },
        [&](SDL_FPoint u, SDL_FPoint v) { return at(u, v, (clip.x1 - u.x) / (v.x - u.x)); });
    m = KeepInside(
        c, m, a, [&](SDL_FPoint q) { return q.y >= clip.y0; },
        [&](SDL_FPoint u, SDL_FPoint v) { return at(u, v, (clip.y0 - u.y) / (v.y - u.y)); });
    m = KeepInside(
        a, m, c, [&](SDL_FPoint q) { return q.y <= clip.y1; },
        [&](SDL_FPoint u, SDL_FPoint v) { return at(u, v, (clip.y1 - u.y) / (v.y - u.y)); });
    return m >= 3 ? PolygonArea(c, m) : 0;
}

float AreaInside(const SDL_Rect& r, const Box& clip) {
    Box b = BoxOf(r);
    float w = std::min(b.x1, clip.x1) - std::max(b.x0, clip.x0);
    float h = std::min(b.y1, clip.y1) - std::max(b.y0, clip.y0);
    return w > 0 && h > 0 ? w * h : 0;
}

// SDL's software renderer makes a temporary picture the size of the destination for every
// stretched copy that reaches past the output's edge. Only the part on the output is copied: the
// whole texels that cover it, their destination cut to the output (a scale off by less than a
// pixel over the picture).
void CopyOnOutput(SDL_Renderer* r, SDL_Texture* tex, SDL_FRect src, SDL_FRect dst, const Box& out) {
    float x0 = std::max(dst.x, out.x0), y0 = std::max(dst.y, out.y0);
    float x1 = std::min(dst.x + dst.w, out.x1), y1 = std::min(dst.y + dst.h, out.y1);
    if (!(x1 > x0) || !(y1 > y0) || !(src.w > 0) || !(src.h > 0)) return;
    const float kx = src.w / dst.w, ky = src.h / dst.h;  // texels per pixel
    float sx0 = std::max(src.x, std::floor(src.x + (x0 - dst.x) * kx));
    float sy0 = std::max(src.y, std::floor(src.y + (y0 - dst.y) * ky));
    float sx1 = std::min(src.x + src.w, std::ceil(src.x + (x1 - dst.x) * kx));
    float sy1 = std::min(src.y + src.h, std::ceil(src.y + (y1 - dst.y) * ky));
    float dx0 = std::max(out.x0, dst.x + (sx0 - src.x) / kx),
          dy0 = std::max(out.y0, dst.y + (sy0 - src.y) / ky);
    float dx1 = std::min(out.x1, dst.x + (sx1 - src.x) / kx),
          dy1 = std::min(out.y1, dst.y + (sy1 - src.y) / ky);
    SDL_Rect s{static_cast<int>(sx0), static_cast<int>(sy0), static_cast<int>(sx1 - sx0),
               static_cast<int>(sy1 - sy0)};
    SDL_FRect d{dx0, dy0, dx1 - dx0, dy1 - dy0};
    if (s.w > 0 && s.h > 0) SDL_RenderCopyF(r, tex, &s, &d);
}

// ---- world pictures ----------------------------------------------------------------------------

// A world picture on the screen: corners top-left, top-right, bottom-right, bottom-left of the
// picture as drawn (after mirroring), with their texture coordinates.
struct Quad {
    SDL_FPoint at[4];
    SDL_FPoint uv[4];
    // SDL_RenderCopyExF's form of the same picture.
    SDL_FRect dst;
    SDL_FPoint centre;
    double angle;
    int flip;
};

// False when the picture has no size.
bool PlaceSprite(const DrawList::Item& it, SDL_FPoint at, float k, Quad& q) {
    const Sprite& s = *it.sprite;
    float w = s.WorldSize().x * std::fabs(it.scale.x) * k, h = s.WorldSize().y * std::fabs(it.scale.y) * k;
    if (!(w > 0) || !(h > 0)) return false;
    bool fx = it.flipX != (it.scale.x < 0), fy = it.flipY != (it.scale.y < 0);
    float px = (fx ? 1 - s.pivot.x : s.pivot.x) * w, py = (fy ? s.pivot.y : 1 - s.pivot.y) * h;
    q.dst = {at.x - px, at.y - py, w, h};
    q.centre = {px, py};
    q.angle = -static_cast<double>(it.rotation);
    q.flip = (fx ? SDL_FLIP_HORIZONTAL : 0) | (fy ? SDL_FLIP_VERTICAL : 0);
    // Corners about the pivot, turned clockwise on the screen by the angle (y runs down).
    const float local[4][2] = {{-px, -py}, {w - px, -py}, {w - px, h - py}, {-px, h - py}};
    float rad = static_cast<float>(q.angle) * kDegToRad, cs = 1, sn = 0;
    if (it.rotation != 0) cs = std::cos(rad), sn = std::sin(rad);
    for (int i = 0; i < 4; ++i)
        q.at[i] = {at.x + local[i][0] * cs - local[i][1] * sn, at.y + local[i][0] * sn + local[i][1] * cs};
    float u0 = fx ? 1.0f : 0.0f, u1 = 1 - u0, v0 = fy ? 1.0f : 0.0f, v1 = 1 - v0;
    q.uv[0] = {u0, v0}, q.uv[1] = {u1, v0}, q.uv[2] = {u1, v1}, q.uv[3] = {u0, v1};
    return true;
}

// A tile drawn upright: its edges go out to whole pixels (a hair of slack keeps an edge already
// on a pixel line where it is), so two tiles whose edges meet in the world share a pixel line or
// overlap by less than a pixel, whatever the zoom: no pixel between them is left undrawn.
void SnapTileEdges(Quad& q) {
    constexpr float kSlack = 0.01f;
    Box b = Bounds(q.at, 4);
    const float x0 = std::floor(b.x0 + kSlack), x1 = std::ceil(b.x1 - kSlack);
    const float y0 = std::floor(b.y0 + kSlack), y1 = std::ceil(b.y1 - kSlack);
    if (!(x1 > x0) || !(y1 > y0)) return;
    for (SDL_FPoint& p : q.at) {
        p.x = p.x == b.x0 ? x0 : x1;
        p.y = p.y == b.y0 ? y0 : y1;
    }
    q.centre.x += q.dst.x - x0;
    q.centre.y += q.dst.y - y0;
    q.dst = {x0, y0, x1 - x0, y1 - y0};
}

// True when the corners form an upright rectangle that contains `area`.
bool UprightOver(const SDL_FPoint* p, const Box& area) {
    Box b = Bounds(p, 4);
    for (int i = 0; i < 4; ++i)
        if ((p[i].x != b.x0 && p[i].x != b.x1) || (p[i].y != b.y0 && p[i].y != b.y1)) return false;
    return PolygonArea(p, 4) >= (b.x1 - b.x0) * (b.y1 - b.y0) * 0.999f && Inside(area, b);
}

// The output rectangle, in whole pixels, that the texels `p` of an upright picture of `w` x `h`
// texels placed as `q` cover: each edge is rounded as the edge of a whole picture is filled, so
// pieces that meet in the picture meet on the screen with no pixel between or under both.
SDL_Rect PieceOnScreen(const Quad& q, const Sprite::Piece& p, int w, int h) {
    const bool fx = (q.flip & SDL_FLIP_HORIZONTAL) != 0, fy = (q.flip & SDL_FLIP_VERTICAL) != 0;
    const float kx = q.dst.w / static_cast<float>(w), ky = q.dst.h / static_cast<float>(h);
    auto ex = [&](int t) {
        return static_cast<int>(std::lround(q.dst.x + static_cast<float>(fx ? w - t : t) * kx));
    };
    auto ey = [&](int t) {
        return static_cast<int>(std::lround(q.dst.y + static_cast<float>(fy ? h - t : t) * ky));
    };
    int x0 = ex(p.x), x1 = ex(p.x + p.w), y0 = ey(p.y), y1 = ey(p.y + p.h);
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

constexpr int kCoverCell = 32;  // output pixels a side of a cell of the cover grid

// ---- interface pictures ------------------------------------------------------------------------

// SDL's software renderer (headless pictures) can end the process when it fills large textured
// triangles (a full-screen picture, or a 900 x 640 panel stretched to 1100 x 760). Interface
// pictures are mostly upright rectangles: those are copied as rectangles instead, which gives the
// same picture. The source and destination of such a mesh, or false when it is not a rectangle
// of one colour.
struct RectCopy {
    SDL_Rect src;
    SDL_FRect dst;
    int flip;
    SDL_Color color;
};
bool AsRectangle(SDL_Texture* tex, const SDL_Vertex* v, size_t count, std::uint32_t indexCount,
                 RectCopy& out) {
    if (count != 4 || indexCount != 6) return false;
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (size_t i = 0; i < count; ++i) {
        const SDL_Vertex& p = v[i];
        x0 = std::min(x0, p.position.x), x1 = std::max(x1, p.position.x);
        y0 = std::min(y0, p.position.y), y1 = std::max(y1, p.position.y);
        if (std::memcmp(&p.color, &v[0].color, sizeof p.color) != 0) return false;
    }
    // Every corner on the rectangle's corners, and the texture mapped without turning.
    const SDL_Vertex* at[2][2] = {};
    for (size_t i = 0; i < count; ++i) {
        const SDL_Vertex& p = v[i];
        bool left = p.position.x == x0, top = p.position.y == y0;
        if (!left && p.position.x != x1) return false;
        if (!top && p.position.y != y1) return false;
        at[left ? 0 : 1][top ? 0 : 1] = &p;
    }
    for (auto& col : at)
        for (auto* p : col)
            if (!p) return false;
    if (at[0][0]->tex_coord.x != at[0][1]->tex_coord.x || at[1][0]->tex_coord.x != at[1][1]->tex_coord.x ||
        at[0][0]->tex_coord.y != at[1][0]->tex_coord.y || at[0][1]->tex_coord.y != at[1][1]->tex_coord.y)
        return false;
    int tw = 0, th = 0;
    if (tex) SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    float u0 = at[0][0]->tex_coord.x, u1 = at[1][0]->tex_coord.x;
    float t0 = at[0][0]->tex_coord.y, t1 = at[0][1]->tex_coord.y;
    out.flip = (u0 > u1 ? SDL_FLIP_HORIZONTAL : 0) | (t0 > t1 ? SDL_FLIP_VERTICAL : 0);
    out.src = {static_cast<int>(std::lround(std::min(u0, u1) * static_cast<float>(tw))),
               static_cast<int>(std::lround(std::min(t0, t1) * static_cast<float>(th))),
               static_cast<int>(std::lround(std::fabs(u1 - u0) * static_cast<float>(tw))),
               static_cast<int>(std::lround(std::fabs(t1 - t0) * static_cast<float>(th)))};
    out.dst = {x0, y0, x1 - x0, y1 - y0};
    out.color = v[0].color;
    return true;
}

}  // namespace

// Where each pass starts drawing: everything before the last opaque picture that covers the view
// (world) or the whole output (interface, immediate items) is hidden and left out.
struct Renderer::Cover {
    size_t world = 0, ui = 0, immediate = 0;
    bool skipWorld = false, skipUi = false;
    bool viewCovered = false;    // no background fill under the world
    bool outputCovered = false;  // nothing of a clear would show
};

SDL_Texture* Renderer::TextureOf(const Sprite& sprite) {
    withheld_ = false;
    if (uploadBudget_ >= 0 && !textures_->Has(sprite)) {
        // This frame's share of new textures is made: the picture waits, unseen under the fade.
        const long texels = static_cast<long>(sprite.width) * sprite.height;
        if (texels > uploadBudget_) {
            uploadBudget_ = 0;
            withheld_ = withheldAny_ = true;
            return nullptr;
        }
        uploadBudget_ -= texels;
    }
    size_t before = textures_->size();
    SDL_Texture* tex = sprite.TextureFor(sdl_.get());
    if (textures_->size() > before) ++stats_.texturesMade;
    return tex;
}

void Renderer::SetClip(const SDL_Rect* rect) {
    if (!rect && !clipOn_) return;
    if (rect && clipOn_ && SDL_RectEquals(rect, &clip_)) return;
    Flush();  // the batch so far was cut to the old rectangle
    clipOn_ = rect != nullptr;
    if (rect) clip_ = *rect;
    SDL_RenderSetClipRect(sdl_.get(), rect);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_.get(), &w, &h);
    SDL_Rect all{0, 0, w, h};
    if (!rect || !SDL_IntersectRect(rect, &all, &clipArea_)) clipArea_ = rect ? SDL_Rect{0, 0, 0, 0} : all;
}

void Renderer::Flush() {
    if (batchIndices_.empty()) {
        batchVerts_.clear();
        return;
    }
    SDL_Renderer* r = sdl_.get();
    if (batchTexture_) {
        SetMods(batchTexture_, kWhite);
        SetBlend(batchTexture_, batchBlend_);
    } else {
        SDL_SetRenderDrawBlendMode(r, batchBlend_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    }
    SDL_RenderGeometry(r, batchTexture_, batchVerts_.data(), static_cast<int>(batchVerts_.size()),
                       batchIndices_.data(), static_cast<int>(batchIndices_.size()));
    ++stats_.calls;
    batchVerts_.clear();
    batchIndices_.clear();
}

void Renderer::Batch(SDL_Texture* tex, bool blend, const int* indices, int count) {
    const Box clip = BoxOf(clipArea_);
    // Triangles off the drawing area are dropped; the rest count their pixels.
    bool any = false;
    for (int i = 0; i + 2 < count; i += 3) {
        const SDL_FPoint tri[3] = {verts_[static_cast<size_t>(indices[i])].position,
                                   verts_[static_cast<size_t>(indices[i + 1])].position,
                                   verts_[static_cast<size_t>(indices[i + 2])].position};
        if (!Overlaps(Bounds(tri, 3), clip)) continue;
        if (!any) {
            if (!batchIndices_.empty() && (tex != batchTexture_ || blend != batchBlend_)) Flush();
            batchTexture_ = tex;
            batchBlend_ = blend;
            any = true;
        }
        stats_.pixels += AreaInside(tri, 3, clip);
        const int offset = static_cast<int>(batchVerts_.size());
        for (int k = 0; k < 3; ++k) batchIndices_.push_back(indices[i + k] + offset);
    }
    if (!any) {
        ++stats_.culled;
        return;
    }
    ++stats_.drawn;
    // The mesh's vertices follow the batch's (unused ones too: SDL reads only what is indexed).
    batchVerts_.insert(batchVerts_.end(), verts_.begin(), verts_.end());
}

void Renderer::FindCover(Cover& cover) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_.get(), &w, &h);
    const Box output{0, 0, static_cast<float>(w), static_cast<float>(h)};
    // The immediate pass is drawn last: a picture of it over the whole output hides all before.
    const auto& imm = list_.immediate.items;
    for (size_t i = imm.size(); i-- > 0;) {
        const auto& it = imm[i];
        if (it.kind != DrawList::Item::Kind::Sprite || Channel(it.color.a) != 255) continue;
        if (it.sprite && !it.sprite->opaque()) continue;
        Box b{it.pos.x, it.pos.y, it.pos.x + it.scale.x, it.pos.y + it.scale.y};
        if (!Inside(output, b)) continue;
        cover.immediate = i;
        cover.skipWorld = cover.skipUi = cover.outputCovered = true;
        return;
    }
    // The interface: an upright opaque mesh of one colour over the whole output.
    const Rect vp = CanvasViewport();
    const float s = vp.w / kReferenceWidth;
    const auto& ui = list_.ui;
    for (size_t i = ui.items.size(); i-- > 0;) {
        const auto& it = ui.items[i];
        if (it.kind != DrawList::Item::Kind::Geometry || it.vertexCount != 4 || it.indexCount != 6) continue;
        if (it.sprite ? !it.sprite->opaque() : false) continue;
        SDL_FPoint p[4];
        bool solid = true;
        for (std::uint32_t k = 0; k < 4; ++k) {
            const Vertex& v = ui.vertices[it.firstVertex + k];
            solid = solid && Channel(v.color.a) == 255;
            p[k] = {vp.x + v.pos.x * s, vp.y + (kReferenceHeight - v.pos.y) * s};
        }
        if (!solid || !UprightOver(p, output)) continue;
        if (it.clip) {
            Box c{vp.x + it.clip->x * s, vp.y + (kReferenceHeight - it.clip->y - it.clip->h) * s, 0, 0};
            c.x1 = c.x0 + it.clip->w * s, c.y1 = c.y0 + it.clip->h * s;
            if (!Inside(output, c)) continue;
        }
        if (!Inside(output, BoxOf(ToPixels(vp)))) continue;  // letterboxed: the bars still show
        cover.ui = i;
        cover.skipWorld = cover.outputCovered = true;
        return;
    }
    if (!view_.valid) return;
    // The world: an upright opaque picture over the whole view (a sky).
    const Rect pr = view_.pixelRect;
    const Box view = BoxOf(ToPixels(pr));
    const float k = pr.h / (2 * view_.halfHeight);
    const float cx = pr.x + pr.w * 0.5f, cy = pr.y + pr.h * 0.5f;
    const auto& world = list_.world.items;
    for (size_t i = world.size(); i-- > 0;) {
        const auto& it = world[i];
        if (it.kind != DrawList::Item::Kind::Sprite || !it.sprite || !it.sprite->opaque() ||
            Channel(it.color.a) != 255)
            continue;
        Quad q;
        SDL_FPoint at{cx + (it.pos.x - view_.center.x) * k, cy - (it.pos.y - view_.center.y) * k};
        if (!PlaceSprite(it, at, k, q) || !UprightOver(q.at, view)) continue;
        cover.world = i;
        cover.viewCovered = true;
        cover.outputCovered = Inside(output, view);
        return;
    }
}

void Renderer::ClearAround(const Rect& keep) {
    SDL_Renderer* r = sdl_.get();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    SDL_Rect k = ToPixels(keep), all{0, 0, w, h}, in;
    if (!SDL_IntersectRect(&k, &all, &in)) in = {0, 0, 0, 0};
    // The letterbox bars around the view, black.
    const SDL_Rect bars[4] = {{0, 0, w, in.y},
                              {0, in.y + in.h, w, h - in.y - in.h},
                              {0, in.y, in.x, in.h},
                              {in.x + in.w, in.y, w - in.x - in.w, in.h}};
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    const Box screen = BoxOf(all);
    for (const SDL_Rect& b : bars) {
        if (b.w <= 0 || b.h <= 0) continue;
        SDL_RenderFillRect(r, &b);
        stats_.pixels += AreaInside(b, screen);
        ++stats_.calls;
    }
}

void Renderer::DrawBackground(const Cover& cover) {
    SDL_Renderer* r = sdl_.get();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    const Box screen{0, 0, static_cast<float>(w), static_cast<float>(h)};
    if (!cover.outputCovered) {
        if (view_.valid) {
            ClearAround(view_.pixelRect);
        } else {
            SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
            SDL_RenderClear(r);
            stats_.pixels += stats_.screenPixels;
            ++stats_.calls;
        }
    }
    if (view_.valid && !cover.skipWorld && !cover.viewCovered) {
        SDL_Color bg = Shaded(view_.background);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, 255);
        SDL_Rect pr = ToPixels(view_.pixelRect);
        SDL_RenderFillRect(r, &pr);
        stats_.pixels += AreaInside(pr, screen);
        ++stats_.calls;
    }
}

std::uint32_t Renderer::PackedColour(Color c) {
    const SDL_Color s = ToSdl(c);
    return static_cast<std::uint32_t>(s.r) << 24 | static_cast<std::uint32_t>(s.g) << 16 |
           static_cast<std::uint32_t>(s.b) << 8 | s.a;
}

SDL_Color Renderer::Shaded(Color c) const {
    return ToSdl({c.r * shade_, c.g * shade_, c.b * shade_, c.a});
}

size_t Renderer::FindFade(size_t first) {
    shade_ = 1;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_.get(), &w, &h);
    const Box output{0, 0, static_cast<float>(w), static_cast<float>(h)};
    const auto& items = list_.immediate.items;
    size_t fade = items.size();
    // Black translucent pictures over the whole output, drawn last: each darkens everything under
    // it by its alpha, which is the same as drawing all of it darker (blending is linear), so
    // their alpha goes into the colour of everything drawn instead and they are not drawn.
    while (fade > first) {
        const auto& it = items[fade - 1];
        Color plain{1, 1, 1, 1};
        if (it.kind != DrawList::Item::Kind::Sprite || (it.sprite && !it.sprite->plain(plain))) break;
        const SDL_Color c =
            ToSdl({it.color.r * plain.r, it.color.g * plain.g, it.color.b * plain.b, it.color.a});
        Box b{it.pos.x, it.pos.y, it.pos.x + it.scale.x, it.pos.y + it.scale.y};
        if (c.r != 0 || c.g != 0 || c.b != 0 || c.a == 255 || !Inside(output, b)) break;
        shade_ *= 1 - it.color.a;
        --fade;
    }
    return fade;
}

size_t Renderer::FindDim(size_t first, SDL_Color& fold) const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_.get(), &w, &h);
    const Box output{0, 0, static_cast<float>(w), static_cast<float>(h)};
    const Rect vp = CanvasViewport();
    const float s = vp.w / kReferenceWidth;
    const auto& ui = list_.ui;
    for (size_t i = first; i < ui.items.size(); ++i) {
        const auto& it = ui.items[i];
        if (it.kind != DrawList::Item::Kind::Geometry || it.vertexCount != 4 || it.indexCount != 6) continue;
        Color plain{1, 1, 1, 1};
        if (it.sprite && !it.sprite->plain(plain)) continue;
        if (it.clip) continue;
        SDL_FPoint p[4];
        Color c = ui.vertices[it.firstVertex].color;
        bool one = true;
        for (std::uint32_t k = 0; k < 4; ++k) {
            const Vertex& v = ui.vertices[it.firstVertex + k];
            one = one && ToSdl(v.color).r == ToSdl(c).r && ToSdl(v.color).g == ToSdl(c).g &&
                  ToSdl(v.color).b == ToSdl(c).b && ToSdl(v.color).a == ToSdl(c).a;
            p[k] = {vp.x + v.pos.x * s, vp.y + (kReferenceHeight - v.pos.y) * s};
        }
        const Uint8 a = Channel(c.a);
        if (!one || a == 0 || a == 255 || !UprightOver(p, output)) continue;
        c = {c.r * plain.r, c.g * plain.g, c.b * plain.b, c.a};
        // Over the still picture the dim becomes a multiply: exact for a black dim; a coloured one
        // darkens what it covers toward black rather than toward its colour, by at most its
        // colour times its alpha (only while it fades: a dim that stands still is drawn in).
        const float k = c.a;
        fold = {Channel(1 - k + k * c.r), Channel(1 - k + k * c.g), Channel(1 - k + k * c.b), 255};
        return i;
    }
    return std::string::npos;
}

void Renderer::DrawFrame() {
    SDL_Renderer* r = sdl_.get();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    stats_ = {};
    stats_.screenPixels = static_cast<double>(w) * h;
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0 &&
                !options_.meshesOnSoftware;
    clipOn_ = true;  // unknown: set it anew
    SetClip(nullptr);
    list_.Sort();
    Cover cover;
    FindCover(cover);
    const size_t fade = FindFade(cover.immediate);
    const size_t uiStart = cover.skipUi ? list_.ui.items.size() : cover.ui;
    bool still = WorldHeldStill() && view_.valid && !cover.skipWorld;
    SDL_Color fold{255, 255, 255, 255};
    size_t dim = std::string::npos;
    if (still) {
        // The world and the interface under the dim go into the held picture. While the dim
        // changes (fading in) it is folded into the picture's copy as a multiply; once its holder
        // says it has settled the picture is drawn again with the dim in it, exactly.
        dim = FindDim(uiStart, fold);
        const size_t under = (dim == std::string::npos ? uiStart : dim) - uiStart;
        const std::uint32_t dimColour =
            dim == std::string::npos ? 0
                                     : PackedColour(list_.ui.vertices[list_.ui.items[dim].firstVertex].color);
        const bool withDim = dimColour != 0 && WorldStillSettled();
        const size_t baked = under + (withDim ? 1 : 0);
        if (!still_ || stillW_ != w || stillH_ != h || stillUiItems_ != baked ||
            (withDim && stillDim_ != dimColour)) {
            if (!still_ || stillW_ != w || stillH_ != h)
                still_.reset(SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
            if (still_ && SDL_SetRenderTarget(r, still_.get()) == 0) {
                stillW_ = w, stillH_ = h, stillUiItems_ = baked, stillDim_ = withDim ? dimColour : 0;
                const float shade = shade_;
                shade_ = 1;  // a fade is folded into the copy, not into the held picture
                withheldAny_ = false;
                clipOn_ = true;
                SetClip(nullptr);
                DrawBackground(cover);
                DrawWorld(cover.world);
                DrawPass(list_.ui, uiStart, uiStart + baked);
                Flush();
                // Drawn without pictures whose textures wait for a later frame: drawn again then.
                if (withheldAny_) stillUiItems_ = static_cast<size_t>(-1);
                shade_ = shade;
                SDL_SetRenderTarget(r, nullptr);
                clipOn_ = true;
                SetClip(nullptr);
                stats_.stillDrawn = true;
            } else {
                still_.reset();
                still = false;
            }
        } else {
            stats_.culled += static_cast<int>(list_.world.items.size() + baked);
        }
        if (withDim) fold = {255, 255, 255, 255};
    } else {
        still_.reset();
        stillDim_ = 0;
    }
    if (still) {
        SetBlend(still_.get(), false);
        auto times = [&](Uint8 v) { return static_cast<Uint8>(std::lround(static_cast<float>(v) * shade_)); };
        SetMods(still_.get(), {times(fold.r), times(fold.g), times(fold.b), 255});
        SDL_RenderCopy(r, still_.get(), nullptr, nullptr);
        stats_.pixels += stats_.screenPixels;
        ++stats_.drawn;
        ++stats_.calls;
        DrawPass(list_.ui, dim == std::string::npos ? uiStart : dim + 1);
    } else {
        DrawBackground(cover);
        if (!view_.valid)
            stats_.culled += static_cast<int>(list_.world.items.size());
        else
            DrawWorld(cover.skipWorld ? list_.world.items.size() : cover.world);
        DrawPass(list_.ui, uiStart);
    }
    Flush();
    SetClip(nullptr);
    DrawImmediate(cover.immediate, fade);
    if (fade < list_.immediate.items.size())
        stats_.culled += static_cast<int>(list_.immediate.items.size() - fade);
    shade_ = 1;
    stats_.culled += preculled_;
    ++totals_.frames;
    totals_.overdrawSum += stats_.Overdraw();
    if (stats_.stillDrawn) {
        ++totals_.stills;
        totals_.stillOverdrawPeak = std::max(totals_.stillOverdrawPeak, stats_.Overdraw());
    } else {
        totals_.overdrawPeak = std::max(totals_.overdrawPeak, stats_.Overdraw());
    }
}

void Renderer::MarkCovered(const SDL_Rect& r) {
    const SDL_Rect& a = coverArea_;
    const int x0 = std::max(r.x, a.x), y0 = std::max(r.y, a.y);
    const int x1 = std::min(r.x + r.w, a.x + a.w), y1 = std::min(r.y + r.h, a.y + a.h);
    if (x1 <= x0 || y1 <= y0) return;
    // A cell is covered when its part inside the area lies inside the rectangle.
    for (int cy = y0 / kCoverCell; cy <= (y1 - 1) / kCoverCell && cy < coverH_; ++cy) {
        const int cy0 = std::max(cy * kCoverCell, a.y), cy1 = std::min((cy + 1) * kCoverCell, a.y + a.h);
        if (cy0 < y0 || cy1 > y1) continue;
        for (int cx = x0 / kCoverCell; cx <= (x1 - 1) / kCoverCell && cx < coverW_; ++cx) {
            const int cx0 = std::max(cx * kCoverCell, a.x), cx1 = std::min((cx + 1) * kCoverCell, a.x + a.w);
            if (cx0 < x0 || cx1 > x1) continue;
            covered_[static_cast<size_t>(cy) * static_cast<size_t>(coverW_) + static_cast<size_t>(cx)] = 1;
        }
    }
}

bool Renderer::CoveredBox(float bx0, float by0, float bx1, float by1) const {
    const SDL_Rect& a = coverArea_;
    const int x0 = std::max(static_cast<int>(std::floor(bx0)), a.x);
    const int y0 = std::max(static_cast<int>(std::floor(by0)), a.y);
    const int x1 = std::min(static_cast<int>(std::ceil(bx1)), a.x + a.w);
    const int y1 = std::min(static_cast<int>(std::ceil(by1)), a.y + a.h);
    if (x1 <= x0 || y1 <= y0) return false;
    for (int cy = y0 / kCoverCell; cy <= (y1 - 1) / kCoverCell; ++cy)
        for (int cx = x0 / kCoverCell; cx <= (x1 - 1) / kCoverCell; ++cx)
            if (cy >= coverH_ || cx >= coverW_ ||
                !covered_[static_cast<size_t>(cy) * static_cast<size_t>(coverW_) + static_cast<size_t>(cx)])
                return false;
    return true;
}

void Renderer::AddUncovered(const SDL_Rect& r, bool blend) {
    if (r.w <= 0 || r.h <= 0) return;
    // Row of cells by row of cells: the runs of uncovered cells, cut to `r`; a run the row above
    // had too goes on down as one rectangle.
    openSpans_.clear();
    auto emit = [&](const SDL_Rect& span) { planned_.push_back({span, blend}); };
    const int rx1 = r.x + r.w, ry1 = r.y + r.h;
    for (int cy = r.y / kCoverCell; cy <= (ry1 - 1) / kCoverCell; ++cy) {
        const int y0 = std::max(r.y, cy * kCoverCell), y1 = std::min(ry1, (cy + 1) * kCoverCell);
        rowSpans_.clear();
        for (int cx = r.x / kCoverCell; cx <= (rx1 - 1) / kCoverCell;) {
            auto covered = [&](int x) {
                return cy < coverH_ && x < coverW_ &&
                       covered_[static_cast<size_t>(cy) * static_cast<size_t>(coverW_) +
                                static_cast<size_t>(x)] != 0;
            };
            if (covered(cx)) {
                ++cx;
                continue;
            }
            int end = cx + 1;
            while (end <= (rx1 - 1) / kCoverCell && !covered(end)) ++end;
            const int x0 = std::max(r.x, cx * kCoverCell), x1 = std::min(rx1, end * kCoverCell);
            rowSpans_.push_back({x0, y0, x1 - x0, y1 - y0});
            cx = end;
        }
        // Open rectangles that go on in this row grow; the others are done.
        size_t kept = 0;
        for (const SDL_Rect& o : openSpans_) {
            auto same = std::find_if(rowSpans_.begin(), rowSpans_.end(), [&](const SDL_Rect& s) {
                return s.w > 0 && s.x == o.x && s.w == o.w && s.y == o.y + o.h;
            });
            if (same == rowSpans_.end()) {
                emit(o);
                continue;
            }
            SDL_Rect grown = o;
            grown.h += same->h;
            same->w = 0;  // taken
            openSpans_[kept++] = grown;
        }
        openSpans_.resize(kept);
        for (const SDL_Rect& s : rowSpans_)
            if (s.w > 0) openSpans_.push_back(s);
    }
    for (const SDL_Rect& o : openSpans_) emit(o);
}

void Renderer::PlanWorld(size_t first) {
    const auto& items = list_.world.items;
    plans_.assign(items.size(), ItemPlan{});
    planned_.clear();
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(sdl_.get(), &ow, &oh);
    coverW_ = (ow + kCoverCell - 1) / kCoverCell;
    coverH_ = (oh + kCoverCell - 1) / kCoverCell;
    covered_.assign(static_cast<size_t>(coverW_) * static_cast<size_t>(coverH_), 0);
    coverArea_ = clipArea_;
    const Box area = BoxOf(clipArea_);
    const Rect pr = view_.pixelRect;
    const float k = pr.h / (2 * view_.halfHeight);
    const float cx = pr.x + pr.w * 0.5f, cy = pr.y + pr.h * 0.5f;
    // From the front back: what a picture hides is known before the pictures behind it are seen.
    for (size_t n = items.size(); n-- > first;) {
        const auto& it = items[n];
        if (it.kind != DrawList::Item::Kind::Sprite || !it.sprite || Channel(it.color.a) == 0) continue;
        Quad q;
        SDL_FPoint at{cx + (it.pos.x - view_.center.x) * k, cy - (it.pos.y - view_.center.y) * k};
        if (!PlaceSprite(it, at, k, q) || !Overlaps(Bounds(q.at, 4), area)) continue;
        const bool upright = std::fmod(it.rotation, 360.0f) == 0;
        if (it.tile && upright) SnapTileEdges(q);
        const bool solid = Channel(it.color.a) == 255;
        ItemPlan& plan = plans_[n];
        // SDL's software renderer copies upright pictures only unmirrored (see DrawWorld).
        std::shared_ptr<const std::vector<Sprite::Piece>> pieces;
        if (upright && (!software_ || q.flip == 0)) pieces = it.sprite->Pieces();
        if (pieces) {
            plan.how = ItemPlan::How::Pieces;
            plan.first = static_cast<std::uint32_t>(planned_.size());
            for (const Sprite::Piece& p : *pieces) {
                SDL_Rect on = PieceOnScreen(q, p, it.sprite->width, it.sprite->height), in;
                if (SDL_IntersectRect(&on, &clipArea_, &in)) AddUncovered(in, !p.opaque || !solid);
            }
            plan.count = static_cast<std::uint32_t>(planned_.size()) - plan.first;
            if (plan.count == 0) plan.how = ItemPlan::How::Hidden;
            if (solid)
                for (const Sprite::Piece& p : *pieces)
                    if (p.opaque) MarkCovered(PieceOnScreen(q, p, it.sprite->width, it.sprite->height));
            continue;
        }
        const Box b = Bounds(q.at, 4);
        if (CoveredBox(b.x0, b.y0, b.x1, b.y1)) {
            plan.how = ItemPlan::How::Hidden;
            continue;
        }
        if (upright && solid && it.sprite->opaque()) {
            // A tile's edges are on whole pixels; another picture's edge pixels may be left to
            // what is behind, so they hide nothing.
            // A copy cut at the drawing area's edge may stop a pixel short of it.
            const float m = it.tile ? 0.0f : 1.0f;
            int x0 = static_cast<int>(std::ceil(std::max(b.x0, area.x0) + m));
            int y0 = static_cast<int>(std::ceil(std::max(b.y0, area.y0) + m));
            int x1 = static_cast<int>(std::floor(std::min(b.x1, area.x1) - m));
            int y1 = static_cast<int>(std::floor(std::min(b.y1, area.y1) - m));
            if (b.x0 < area.x0) ++x0;
            if (b.y0 < area.y0) ++y0;
            if (b.x1 > area.x1) --x1;
            if (b.y1 > area.y1) --y1;
            if (x1 > x0 && y1 > y0) MarkCovered({x0, y0, x1 - x0, y1 - y0});
        }
    }
}

void Renderer::DrawWorld(size_t first) {
    SDL_Renderer* r = sdl_.get();
    const auto& items = list_.world.items;
    // Hidden under a cover: not drawn, but their textures are made as drawing them would.
    for (size_t i = 0; i < std::min(first, items.size()); ++i) {
        if (items[i].sprite) TextureOf(*items[i].sprite);
        ++stats_.culled;
    }
    if (first >= items.size()) return;
    const Rect pr = view_.pixelRect;
    const float k = pr.h / (2 * view_.halfHeight);  // screen pixels per world unit
    const float cx = pr.x + pr.w * 0.5f, cy = pr.y + pr.h * 0.5f;
    auto toScreen = [&](Vec2 w) {
        return SDL_FPoint{cx + (w.x - view_.center.x) * k, cy - (w.y - view_.center.y) * k};
    };
    SDL_Rect clip = ToPixels(pr);
    SetClip(&clip);
    const Box area = BoxOf(clipArea_);
    PlanWorld(first);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r, &ow, &oh);
    const Box output{0, 0, static_cast<float>(ow), static_cast<float>(oh)};
    static constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
    for (size_t n = first; n < items.size(); ++n) {
        const auto& it = items[n];
        if (it.kind == DrawList::Item::Kind::Geometry) {
            verts_.resize(it.vertexCount);
            bool solid = true;
            for (std::uint32_t i = 0; i < it.vertexCount; ++i) {
                const Vertex& v = list_.world.vertices[it.firstVertex + i];
                verts_[i] = {toScreen(v.pos), Shaded(v.color), {v.uv.x, v.uv.y}};
                solid = solid && verts_[i].color.a == 255;
            }
            SDL_Texture* tex = it.sprite ? TextureOf(*it.sprite) : nullptr;
            if (!tex && withheld_) continue;  // its texture is still to be made
            bool blend = !solid || (it.sprite && !it.sprite->opaque());
            Batch(tex, blend, list_.world.indices.data() + it.firstIndex, static_cast<int>(it.indexCount));
            continue;
        }
        const ItemPlan& plan = plans_[n];
        if (plan.how == ItemPlan::How::Hidden) {
            if (it.sprite) TextureOf(*it.sprite);  // made as drawing it would
            ++stats_.culled;
            continue;
        }
        Quad q;
        if (!it.sprite || Channel(it.color.a) == 0 || !PlaceSprite(it, toScreen(it.pos.XY()), k, q) ||
            !Overlaps(Bounds(q.at, 4), area)) {
            ++stats_.culled;
            continue;
        }
        if (it.tile && std::fmod(it.rotation, 360.0f) == 0) SnapTileEdges(q);
        SDL_Texture* tex = TextureOf(*it.sprite);
        if (!tex) continue;
        SDL_Color c = Shaded(it.color);
        if (plan.how == ItemPlan::How::Pieces) {
            // The opaque pieces first, without blending, then the others: they do not overlap.
            // The picture counts as one submission drawn.
            const int drawnBefore = stats_.drawn;
            for (bool blended : {false, true})
                for (std::uint32_t i = plan.first; i < plan.first + plan.count; ++i) {
                    const PlannedPiece& p = planned_[i];
                    if (p.blend != blended) continue;
                    if (software_) {
                        Flush();
                        SetMods(tex, c);
                        SetBlend(tex, p.blend);
                        SetNearest(tex);
                        // The copy reaches a pixel past the piece (SDL cuts its destination to
                        // whole pixels), the clip keeps it to the piece.
                        SetClip(&p.px);
                        Box around = BoxOf(p.px);
                        around = {around.x0 - 1, around.y0 - 1, around.x1 + 1, around.y1 + 1};
                        CopyOnOutput(r, tex,
                                     {0, 0, static_cast<float>(it.sprite->width),
                                      static_cast<float>(it.sprite->height)},
                                     q.dst, around);
                        stats_.pixels += static_cast<double>(p.px.w) * p.px.h;
                        ++stats_.drawn;
                        ++stats_.calls;
                        continue;
                    }
                    const bool fx = (q.flip & SDL_FLIP_HORIZONTAL) != 0,
                               fy = (q.flip & SDL_FLIP_VERTICAL) != 0;
                    // A piece's edge rounded out past the picture's own would map outside the
                    // texture, and SDL refuses a whole batch with one such corner: held to it.
                    auto u = [&](float x) {
                        float t = Clamp((x - q.dst.x) / q.dst.w, 0, 1);
                        return fx ? 1 - t : t;
                    };
                    auto v = [&](float y) {
                        float t = Clamp((y - q.dst.y) / q.dst.h, 0, 1);
                        return fy ? 1 - t : t;
                    };
                    const float x0 = static_cast<float>(p.px.x), x1 = static_cast<float>(p.px.x + p.px.w);
                    const float y0 = static_cast<float>(p.px.y), y1 = static_cast<float>(p.px.y + p.px.h);
                    verts_.resize(4);
                    verts_[0] = {{x0, y0}, c, {u(x0), v(y0)}};
                    verts_[1] = {{x1, y0}, c, {u(x1), v(y0)}};
                    verts_[2] = {{x1, y1}, c, {u(x1), v(y1)}};
                    verts_[3] = {{x0, y1}, c, {u(x0), v(y1)}};
                    Batch(tex, p.blend, kQuadIndices, 6);
                }
            if (software_) SetClip(&clip);
            stats_.drawn = std::min(stats_.drawn, drawnBefore + 1);
            continue;
        }
        bool blend = c.a != 255 || !it.sprite->opaque();
        // SDL's software renderer cannot fill large textured triangles, and it turns and mirrors
        // a copy through temporary images: there upright pictures and large ones are copied, the
        // small turned or mirrored ones go as triangles.
        const bool upright = q.flip == 0 && std::fmod(it.rotation, 360.0f) == 0;
        if (software_ && (upright || q.dst.w > kSoftwareMeshMax || q.dst.h > kSoftwareMeshMax)) {
            Flush();
            SetMods(tex, c);
            SetBlend(tex, blend);
            SetNearest(tex);
            if (upright)
                CopyOnOutput(
                    r, tex,
                    {0, 0, static_cast<float>(it.sprite->width), static_cast<float>(it.sprite->height)},
                    q.dst, output);
            else
                SDL_RenderCopyExF(r, tex, nullptr, &q.dst, q.angle, &q.centre,
                                  static_cast<SDL_RendererFlip>(q.flip));
            stats_.pixels += AreaInside(q.at, 4, area);
            ++stats_.drawn;
            ++stats_.calls;
            continue;
        }
        verts_.resize(4);
        for (int i = 0; i < 4; ++i) verts_[static_cast<size_t>(i)] = {q.at[i], c, q.uv[i]};
        Batch(tex, blend, kQuadIndices, 6);
    }
}

void Renderer::DrawPass(const DrawList::Pass& pass, size_t first, size_t end) {
    SDL_Renderer* r = sdl_.get();
    for (size_t i = 0; i < std::min(first, pass.items.size()); ++i) {
        if (pass.items[i].sprite) TextureOf(*pass.items[i].sprite);
        ++stats_.culled;
    }
    const Rect vp = CanvasViewport();
    const float s = vp.w / kReferenceWidth;
    auto toScreen = [&](Vec2 c) { return SDL_FPoint{vp.x + c.x * s, vp.y + (kReferenceHeight - c.y) * s}; };
    SDL_Rect viewport = ToPixels(vp);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r, &ow, &oh);
    const Box output{0, 0, static_cast<float>(ow), static_cast<float>(oh)};
    end = std::min(end, pass.items.size());
    for (size_t n = first; n < end; ++n) {
        const auto& it = pass.items[n];
        if (it.kind != DrawList::Item::Kind::Geometry) continue;
        if (it.clip) {
            // Canvas rectangle (bottom-left origin) to screen pixels, inside the viewport.
            SDL_FPoint a = toScreen({it.clip->x, it.clip->y + it.clip->h});
            SDL_Rect c = ToPixels({a.x, a.y, it.clip->w * s, it.clip->h * s}), both;
            if (!SDL_IntersectRect(&c, &viewport, &both)) {
                if (it.sprite) TextureOf(*it.sprite);  // made now, as drawn pictures are
                ++stats_.culled;
                continue;
            }
            SetClip(&both);
        } else {
            SetClip(&viewport);
        }
        verts_.resize(it.vertexCount);
        bool solid = true;
        for (std::uint32_t i = 0; i < it.vertexCount; ++i) {
            const Vertex& v = pass.vertices[it.firstVertex + i];
            verts_[i] = {toScreen(v.pos), Shaded(v.color), {v.uv.x, v.uv.y}};
            solid = solid && verts_[i].color.a == 255;
        }
        SDL_Texture* tex = it.sprite ? TextureOf(*it.sprite) : nullptr;
        if (!tex && withheld_) continue;  // its texture is still to be made
        bool blend = !solid || (it.sprite && !it.sprite->opaque());
        RectCopy copy;
        // Upright rectangles are copied on the software renderer, turned or mirrored small ones
        // go as triangles (see DrawWorld).
        if (tex && software_ && AsRectangle(tex, verts_.data(), verts_.size(), it.indexCount, copy) &&
            (copy.flip == 0 || copy.dst.w > kSoftwareMeshMax || copy.dst.h > kSoftwareMeshMax)) {
            const Box area = BoxOf(clipArea_);
            SDL_FPoint corners[4] = {{copy.dst.x, copy.dst.y},
                                     {copy.dst.x + copy.dst.w, copy.dst.y},
                                     {copy.dst.x + copy.dst.w, copy.dst.y + copy.dst.h},
                                     {copy.dst.x, copy.dst.y + copy.dst.h}};
            if (copy.src.w <= 0 || copy.src.h <= 0 || !Overlaps(Bounds(corners, 4), area)) {
                ++stats_.culled;
                continue;
            }
            Flush();
            SetMods(tex, copy.color);
            SetBlend(tex, blend);
            SetNearest(tex);
            if (copy.flip == 0)
                CopyOnOutput(r, tex,
                             {static_cast<float>(copy.src.x), static_cast<float>(copy.src.y),
                              static_cast<float>(copy.src.w), static_cast<float>(copy.src.h)},
                             copy.dst, output);
            else
                SDL_RenderCopyExF(r, tex, &copy.src, &copy.dst, 0, nullptr,
                                  static_cast<SDL_RendererFlip>(copy.flip));
            stats_.pixels += AreaInside(corners, 4, area);
            ++stats_.drawn;
            ++stats_.calls;
            continue;
        }
        Batch(tex, blend, pass.indices.data() + it.firstIndex, static_cast<int>(it.indexCount));
    }
}

void Renderer::DrawImmediate(size_t first, size_t end) {
    SDL_Renderer* r = sdl_.get();
    const auto& items = list_.immediate.items;
    end = std::min(end, items.size());
    for (size_t i = 0; i < std::min(first, items.size()); ++i) {
        if (items[i].sprite) TextureOf(*items[i].sprite);
        ++stats_.culled;
    }
    const Box screen = BoxOf(clipArea_);
    for (size_t n = first; n < end; ++n) {
        const auto& it = items[n];
        if (it.kind == DrawList::Item::Kind::Geometry) continue;
        SDL_FRect dst{it.pos.x, it.pos.y, it.scale.x, it.scale.y};
        const SDL_FPoint corners[4] = {
            {dst.x, dst.y}, {dst.x + dst.w, dst.y}, {dst.x + dst.w, dst.y + dst.h}, {dst.x, dst.y + dst.h}};
        float area = AreaInside(corners, 4, screen);
        if (area <= 0) {
            ++stats_.culled;
            continue;
        }
        SDL_Color c = Shaded(it.color);
        if (!it.sprite) {
            SDL_SetRenderDrawBlendMode(r, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(r, &dst);
        } else {
            SDL_Texture* tex = TextureOf(*it.sprite);
            if (!tex) continue;
            SetMods(tex, c);
            SetBlend(tex, c.a != 255 || !it.sprite->opaque());
            if (software_) SetNearest(tex);
            SDL_RenderCopyF(r, tex, nullptr, &dst);
        }
        stats_.pixels += area;
        ++stats_.drawn;
        ++stats_.calls;
    }
}

}  // namespace engine
