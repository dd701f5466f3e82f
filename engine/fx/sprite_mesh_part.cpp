/*
 * Draws one sprite at its object's transform and computes the world box it covers; enabled parts
 * sit in a shared list that the fx system walks to submit them on drawn frames.
 */
#include "engine/fx/sprite_mesh_part.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/render/draw_list.h"

namespace engine {

namespace {

std::vector<SpriteMeshPart*>& List() {
    static std::vector<SpriteMeshPart*> parts;
    return parts;
}

}  // namespace

SpriteMeshPart::~SpriteMeshPart() {
    OnDisable();
}

void SpriteMeshPart::OnEnable() {
    if (!listed_) List().push_back(this);
    listed_ = true;
}

void SpriteMeshPart::OnDisable() {
    if (listed_) std::erase(List(), this);
    listed_ = false;
}

const std::vector<SpriteMeshPart*>& SpriteMeshPart::Enabled() {
    return List();
}

void SpriteMeshPart::Submit() const {
    if (!sprite || color.a <= 0) return;
    const Transform& t = transform();
    DrawSprite(*sprite, t.Position(), t.Rotation(), t.LossyScale().XY(), color, layer_.Get(sortingLayerName),
               sortingOrder, flipX, flipY);
}

Rect SpriteMeshPart::Bounds() const {
    const Transform& t = transform();
    Vec3 p = t.Position();
    if (!sprite) return {p.x, p.y, 0, 0};
    Vec2 scale = t.LossyScale().XY();
    Vec2 size = sprite->WorldSize();
    float w = size.x * std::fabs(scale.x), h = size.y * std::fabs(scale.y);
    Vec2 piv = sprite->pivot;
    // A flip and a negative scale cancel out, so the pivot is mirrored only when exactly one
    // applies. With pivot x 0.25, flipX alone gives 0.75, while flipX with scale x -1 keeps 0.25.
    if (flipX != (scale.x < 0)) piv.x = 1 - piv.x;
    if (flipY != (scale.y < 0)) piv.y = 1 - piv.y;
    return BoxOfTurnedRect(p.XY(), t.Rotation(), w, h, piv);
}

}  // namespace engine
