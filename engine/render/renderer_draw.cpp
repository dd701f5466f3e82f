// The drawing passes of a frame: world through the camera, canvases, immediate-mode items.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/sprite.h"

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

// Sets the clip rectangle only when it changes (SDL flushes its batch on every change).
class ClipState {
  public:
    explicit ClipState(SDL_Renderer* r) : r_(r) {}
    void Set(const SDL_Rect* rect) {
        if (!rect && !on_) return;
        if (rect && on_ && SDL_RectEquals(rect, &current_)) return;
        on_ = rect != nullptr;
        if (rect) current_ = *rect;
        SDL_RenderSetClipRect(r_, rect);
    }

  private:
    SDL_Renderer* r_;
    SDL_Rect current_{};
    // A new ClipState takes clipping to be off without asking the renderer; a first call with a
    // rectangle is always sent.
    bool on_ = false;
};

// SDL keeps these two modulations on the texture until they are set again, and items showing the
// same sprite share one texture, so each textured draw has to set its own.
void Tint(SDL_Texture* tex, Color c) {
    SDL_SetTextureColorMod(tex, Channel(c.r), Channel(c.g), Channel(c.b));
    SDL_SetTextureAlphaMod(tex, Channel(c.a));
}

// SDL's software renderer (headless pictures) can end the process when it fills large textured
// triangles (a full-screen picture, or a 900 x 640 panel stretched to 1100 x 760). Interface
// pictures are mostly upright rectangles: those are copied as rectangles instead, which gives the
// same picture. Returns false when the mesh is not such a rectangle of one colour.
bool CopyAsRectangle(SDL_Renderer* r, SDL_Texture* tex, const std::vector<SDL_Vertex>& v, const int* idx,
                     std::uint32_t indexCount) {
    if (v.size() != 4 || indexCount != 6) return false;
    // Finds the bounding box and compares each colour with the first, since a rectangle copy
    // carries a single tint for the whole picture.
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (const auto& p : v) {
        x0 = std::min(x0, p.position.x), x1 = std::max(x1, p.position.x);
        y0 = std::min(y0, p.position.y), y1 = std::max(y1, p.position.y);
        if (std::memcmp(&p.color, &v[0].color, sizeof p.color) != 0) return false;
    }
    // Every corner on the rectangle's corners, and the texture mapped without turning.
    const SDL_Vertex* at[2][2] = {};
    // Exact comparison works because the bounds were copied from these same positions. A rotated
    // quad fails here: some corner lies on neither extreme.
    for (const auto& p : v) {
        bool left = p.position.x == x0, top = p.position.y == y0;
        if (!left && p.position.x != x1) return false;
        if (!top && p.position.y != y1) return false;
        // Two vertices on the same corner fill one slot twice and leave another null, which the
        // next check rejects. A quad of zero width or height ends there too.
        at[left ? 0 : 1][top ? 0 : 1] = &p;
    }
    for (auto& col : at)
        for (auto* p : col)
            if (!p) return false;
    // Left corners must share one u, right corners one u, top corners one v and bottom corners one
    // v. A texture turned by 90 degrees breaks this.
    if (at[0][0]->tex_coord.x != at[0][1]->tex_coord.x || at[1][0]->tex_coord.x != at[1][1]->tex_coord.x ||
        at[0][0]->tex_coord.y != at[1][0]->tex_coord.y || at[0][1]->tex_coord.y != at[1][1]->tex_coord.y)
        return false;
    (void)idx;
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    float u0 = at[0][0]->tex_coord.x, u1 = at[1][0]->tex_coord.x;
    float t0 = at[0][0]->tex_coord.y, t1 = at[0][1]->tex_coord.y;
    // SDL wants a positive source rectangle plus flip flags, so a falling u or v becomes a flip.
    // With u0 = 1, u1 = 0.25 and a 200 px wide texture, the source starts at 50, is 150 wide and
    // is flipped horizontally.
    int flip = (u0 > u1 ? SDL_FLIP_HORIZONTAL : 0) | (t0 > t1 ? SDL_FLIP_VERTICAL : 0);
    SDL_Rect src{static_cast<int>(std::lround(std::min(u0, u1) * static_cast<float>(tw))),
                 static_cast<int>(std::lround(std::min(t0, t1) * static_cast<float>(th))),
                 static_cast<int>(std::lround(std::fabs(u1 - u0) * static_cast<float>(tw))),
                 static_cast<int>(std::lround(std::fabs(t1 - t0) * static_cast<float>(th)))};
    // A source that rounds to no pixels counts as handled: nothing is drawn, and true keeps the
    // caller from falling back to triangles.
    if (src.w <= 0 || src.h <= 0) return true;
    SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
    const SDL_Color c = v[0].color;
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_RenderCopyExF(r, tex, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    return true;
}

}  // namespace

// Paints back to front: black over the whole target, which leaves the letterbox bars black, then
// background, world, canvases and immediate items. Without a valid view the world is left out, but
// the other passes still run.
void Renderer::DrawFrame() {
    SDL_Renderer* r = sdl_.get();
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    // The passes paint items in list order, so sorting has to come before them.
    list_.Sort();
    if (view_.valid) {
        SDL_Color bg = ToSdl(view_.background);
        SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, 255);
        SDL_Rect pr = ToPixels(view_.pixelRect);
        SDL_RenderFillRect(r, &pr);
        DrawWorld();
    }
    DrawPass(list_.ui, true);
    // DrawPass leaves its last clip set on the renderer, which would otherwise cut the immediate
    // items.
    SDL_RenderSetClipRect(r, nullptr);
    DrawImmediate();
}

void Renderer::DrawWorld() {
    SDL_Renderer* r = sdl_.get();
    const Rect pr = view_.pixelRect;
    // The view's height alone sets the scale: a halfHeight of 5 in a 960 px high view gives 96
    // pixels per unit.
    const float k = pr.h / (2 * view_.halfHeight);  // screen pixels per world unit
    const float cx = pr.x + pr.w * 0.5f, cy = pr.y + pr.h * 0.5f;
    // World y points up and screen y down, hence the minus: at 96 pixels per unit, a point one
    // unit above the view centre lands at cy - 96.
    auto toScreen = [&](Vec2 w) {
        return SDL_FPoint{cx + (w.x - view_.center.x) * k, cy - (w.y - view_.center.y) * k};
    };
    // Keeps sprites that straddle the view's edge from spilling into the bars.
    SDL_Rect clip = ToPixels(pr);
    SDL_RenderSetClipRect(r, &clip);
    std::vector<SDL_Vertex> verts;
    for (const auto& it : list_.world.items) {
        if (it.kind == DrawList::Item::Kind::Geometry) {
            // This item's vertices are copied to the front of a reused buffer, so its indices must
            // count from its own first vertex, not from the start of the shared array.
            verts.resize(it.vertexCount);
            for (std::uint32_t i = 0; i < it.vertexCount; ++i) {
                const Vertex& v = list_.world.vertices[it.firstVertex + i];
                verts[i] = {toScreen(v.pos), ToSdl(v.color), {v.uv.x, v.uv.y}};
            }
            SDL_Texture* tex = it.sprite ? it.sprite->TextureFor(r) : nullptr;
            // The colour is already in the vertices; white clears a tint left by an earlier draw
            // of the same texture.
            if (tex) Tint(tex, {1, 1, 1, 1});
            SDL_RenderGeometry(r, tex, verts.data(), static_cast<int>(verts.size()),
                               list_.world.indices.data() + it.firstIndex, static_cast<int>(it.indexCount));
            continue;
        }
        const Sprite& s = *it.sprite;
        float w = s.WorldSize().x * std::fabs(it.scale.x) * k,
              h = s.WorldSize().y * std::fabs(it.scale.y) * k;
        if (w <= 0 || h <= 0 || it.color.a <= 0) continue;
        SDL_FPoint at = toScreen(it.pos.XY());
        // Off-screen sprites are skipped: no corner lies farther from the pivot than w + h.
        float reach = w + h;
        if (at.x + reach < pr.x || at.x - reach > pr.x + pr.w || at.y + reach < pr.y ||
            at.y - reach > pr.y + pr.h)
            continue;
        // A negative scale mirrors the picture as a flip does, so the two cancel when both apply.
        // The size above uses the absolute scale for this reason.
        bool fx = it.flipX != (it.scale.x < 0), fy = it.flipY != (it.scale.y < 0);
        // Pivot as an offset from the rectangle's top-left corner. The sprite's pivot counts from
        // the lower-left, so y is inverted unless flipped. Pivot (0.5, 0) at h = 100 gives py =
        // 100: the picture stands entirely above its position.
        float px = (fx ? 1 - s.pivot.x : s.pivot.x) * w, py = (fy ? s.pivot.y : 1 - s.pivot.y) * h;
        SDL_Texture* tex = s.TextureFor(r);
        if (!tex) continue;
        Tint(tex, it.color);
        SDL_FRect dst{at.x - px, at.y - py, w, h};
        SDL_FPoint center{px, py};
        int flip = (fx ? SDL_FLIP_HORIZONTAL : 0) | (fy ? SDL_FLIP_VERTICAL : 0);
        // SDL turns clockwise for positive angles while world rotation is counter-clockwise, so
        // the angle is negated. It turns about the pivot, not the middle.
        SDL_RenderCopyExF(r, tex, nullptr, &dst, -static_cast<double>(it.rotation), &center,
                          static_cast<SDL_RendererFlip>(flip));
    }
}

// With canvasSpace, positions are mapped as CanvasToScreen does, but with the viewport worked out
// once per pass rather than per vertex; without it they are taken as screen pixels. Items other
// than geometry are skipped.
void Renderer::DrawPass(const DrawList::Pass& pass, bool canvasSpace) {
    SDL_Renderer* r = sdl_.get();
    const Rect vp = CanvasViewport();
    const float s = vp.w / kReferenceWidth;
    auto toScreen = [&](Vec2 c) {
        if (!canvasSpace) return SDL_FPoint{c.x, c.y};
        return SDL_FPoint{vp.x + c.x * s, vp.y + (kReferenceHeight - c.y) * s};
    };
    ClipState clip(r);
    SDL_Rect viewport = ToPixels(vp);
    std::vector<SDL_Vertex> verts;
    for (const auto& it : pass.items) {
        if (it.kind != DrawList::Item::Kind::Geometry) continue;
        if (it.clip) {
            // Canvas rectangle (bottom-left origin) to screen pixels, inside the viewport.
            SDL_FPoint a = toScreen({it.clip->x, it.clip->y + it.clip->h});
            // The canvas rectangle's top edge is y + h, which becomes the screen rectangle's
            // origin. In a 1700 x 960 window, {100, 100, 200, 50} becomes x 100, y 960 - 150 =
            // 810, 200 x 50.
            SDL_Rect c = ToPixels({a.x, a.y, it.clip->w * s, it.clip->h * s}), both;
            if (!SDL_IntersectRect(&c, &viewport, &both)) continue;
            clip.Set(&both);
        } else {
            clip.Set(canvasSpace ? &viewport : nullptr);
        }
        verts.resize(it.vertexCount);
        for (std::uint32_t i = 0; i < it.vertexCount; ++i) {
            const Vertex& v = pass.vertices[it.firstVertex + i];
            verts[i] = {toScreen(v.pos), ToSdl(v.color), {v.uv.x, v.uv.y}};
        }
        SDL_Texture* tex = it.sprite ? it.sprite->TextureFor(r) : nullptr;
        // Comes after the clip is set, so copied rectangles are cut like meshes. When it returns
        // false nothing has been drawn and the mesh path takes over.
        if (tex && options_.headless &&
            CopyAsRectangle(r, tex, verts, pass.indices.data() + it.firstIndex, it.indexCount))
            continue;
        if (tex) Tint(tex, {1, 1, 1, 1});
        SDL_RenderGeometry(r, tex, verts.data(), static_cast<int>(verts.size()),
                           pass.indices.data() + it.firstIndex, static_cast<int>(it.indexCount));
    }
}

// Here pos is the top-left corner and scale the size, both in screen pixels with no mapping. An
// item without a sprite becomes a filled rectangle.
void Renderer::DrawImmediate() {
    SDL_Renderer* r = sdl_.get();
    for (const auto& it : list_.immediate.items) {
        SDL_FRect dst{it.pos.x, it.pos.y, it.scale.x, it.scale.y};
        if (it.kind == DrawList::Item::Kind::Geometry) continue;
        if (!it.sprite) {
            SDL_Color c = ToSdl(it.color);
            SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(r, &dst);
            continue;
        }
        SDL_Texture* tex = it.sprite->TextureFor(r);
        if (!tex) continue;
        Tint(tex, it.color);
        SDL_RenderCopyF(r, tex, nullptr, &dst);
    }
}

}  // namespace engine
