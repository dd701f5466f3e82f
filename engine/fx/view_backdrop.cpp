/*
 * Scales each backdrop picture so that it covers the camera's view plus a margin. Enabled
 * backdrops register themselves in one shared list, through which a caller can reach them and call
 * Place on each. Place works out per axis the drawn scale that reaches both edges, divides out the
 * parents' scale and never goes below the scale the object first had.
 */
#include "engine/fx/view_backdrop.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

namespace {

std::vector<ViewBackdrop*>& List() {
    static std::vector<ViewBackdrop*> backdrops;
    return backdrops;
}

/// The scale at which a picture of `size` with its pivot at `pivot` (0..1 from the low edge)
/// placed at `at` reaches from `low` to `high`.
float Reaching(float size, float pivot, float at, float low, float high) {
    // Each side of the pivot needs its own scale and the larger wins. With size 4, pivot 0.5, at 0
    // and edges -5.2 and 5.2, both sides give 5.2 / 2 = 2.6. A pivot on an edge skips that side,
    // which would divide by zero.
    float s = 0;
    if (pivot > 0) s = std::max(s, (at - low) / (pivot * size));
    if (pivot < 1) s = std::max(s, (high - at) / ((1 - pivot) * size));
    return s;
}

}  // namespace

ViewBackdrop::~ViewBackdrop() {
    OnDisable();
}

void ViewBackdrop::OnEnable() {
    if (!listed_) List().push_back(this);
    listed_ = true;
}

void ViewBackdrop::OnDisable() {
    if (listed_) std::erase(List(), this);
    listed_ = false;
}

const std::vector<ViewBackdrop*>& ViewBackdrop::Enabled() {
    return List();
}

void ViewBackdrop::Place(const Camera& camera) {
    const SpriteRenderer* picture = gameObject().GetComponent<SpriteRenderer>();
    if (!picture || !picture->sprite) return;
    Transform& t = transform();
    if (!placed_) {
        // Taken only once: later calls would read back a scale that Place itself enlarged, and the
        // picture could not shrink again.
        baseScale_ = t.LocalScale();
        placed_ = true;
    }
    const Sprite& s = *picture->sprite;
    Vec2 size = picture->drawMode == SpriteDrawMode::Simple ? s.WorldSize() : picture->size;
    if (!(size.x > 0) || !(size.y > 0)) return;
    const Rect view = camera.ViewBounds();
    const float mx = view.w * margin, my = view.h * margin;
    const Vec3 at = t.Position();
    // The pivot as drawn (a mirrored picture turns it round).
    const float px = picture->flipX ? 1 - s.pivot.x : s.pivot.x,
                py = picture->flipY ? 1 - s.pivot.y : s.pivot.y;
    const float wantX = Reaching(size.x, px, at.x, view.x - mx, view.x + view.w + mx);
    const float wantY = Reaching(size.y, py, at.y, view.y - my, view.y + view.h + my);
    // The scale of the object's parents stretches the picture too.
    const Transform* parent = t.Parent();
    const Vec3 above = parent ? parent->LossyScale() : Vec3{1, 1, 1};
    auto local = [](float want, float parentScale, float base) {
        float p = std::fabs(parentScale) > 0 ? std::fabs(parentScale) : 1.0f;
        // A wanted 2.6 under a parent scale of 2 with base -1 gives 1.3, returned as -1.3 so that
        // mirroring by scale survives.
        float magnitude = std::max(std::fabs(base), want / p);
        return base < 0 ? -magnitude : magnitude;
    };
    const Vec3 scale{local(wantX, above.x, baseScale_.x), local(wantY, above.y, baseScale_.y), baseScale_.z};
    if (scale.x != t.LocalScale().x || scale.y != t.LocalScale().y) t.SetLocalScale(scale);
}

}  // namespace engine
