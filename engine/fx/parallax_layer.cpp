#include "engine/fx/parallax_layer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

namespace {

std::vector<ParallaxLayer*>& List() {
    static std::vector<ParallaxLayer*> layers;
    return layers;
}

}  // namespace

ParallaxLayer::~ParallaxLayer() {
    OnDisable();
}

void ParallaxLayer::OnEnable() {
    if (!listed_) List().push_back(this);
    listed_ = true;
}

void ParallaxLayer::OnDisable() {
    if (listed_) std::erase(List(), this);
    listed_ = false;
}

const std::vector<ParallaxLayer*>& ParallaxLayer::Enabled() {
    return List();
}

void ParallaxLayer::Place(const Camera& camera) {
    Vec3 p = transform().Position();
    // Taken once, because the position is overwritten below and would otherwise feed back into the
    // origin.
    if (!placed_) {
        originX_ = p.x;
        placed_ = true;
    }
    float cx = camera.transform().Position().x;
    // Where the pattern starts for this camera x, then the copy of it nearest the view's centre.
    float start = originX_ + cx * std::clamp(follow, 0.0f, 1.0f);
    // With origin 0, follow 0.5, width 17 and camera x 40, start is 20, the rounded quotient 1 and
    // x 37.
    float x = width > 0 ? start + width * std::round((cx - start) / width) : start;
    transform().SetPosition({x, p.y, p.z});
}

}  // namespace engine

namespace engine {

void ParallaxLayer::SubmitBelow(const Camera& camera) const {
    if (!reachBottom) return;
    // A little past the view's edge: drawing cuts it there.
    const Rect view = camera.ViewBounds();
    const float viewBottom = view.y - view.h * 0.02f;
    // The layer's pictures are its children (walked without a list: a frame allocates nothing).
    for (const Transform* child : transform().Children()) {
        const SpriteRenderer* picture = child->gameObject().GetComponent<SpriteRenderer>();
        if (!picture || !picture->isActiveAndEnabled() || !picture->sprite || picture->flipY ||
            picture->drawMode != SpriteDrawMode::Simple)
            continue;
        const Transform& t = picture->transform();
        if (std::fmod(t.Rotation(), 360.0f) != 0) continue;
        const Sprite& s = *picture->sprite;
        const Vec3 at = t.Position(), scale = t.LossyScale();
        const float texel = scale.y / s.pixelsPerUnit;  // a texel's height in the world
        const float foot = at.y - s.pivot.y * s.WorldSize().y * scale.y;
        if (!(texel > 0) || foot <= viewBottom) continue;
        std::shared_ptr<const Sprite> row = s.BottomRow();
        if (!row) continue;
        // From a texel up inside the picture (drawn over it, so no seam shows) down past the view.
        const float top = foot + texel, rows = (top - viewBottom) / texel;
        // Drawn as a tile: its edges on whole pixels, so it meets the view's edge.
        DrawTile(*row, {at.x, top, at.z}, 0, {scale.x, scale.y * rows}, picture->color,
                 picture->SortingLayerIndex(), picture->sortingOrder, picture->flipX, false);
    }
}

}  // namespace engine
