/*
 * Keeps one shared list of the enabled parts, guarded against double entries by `listed_`, and
 * turns a part's transform and fields into a DrawSprite call.
 */
#include "engine/fx/sprite_mesh_part.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/render/draw_list.h"

namespace engine {

namespace {

std::vector<SpriteMeshPart*>& List() {
    static std::vector<SpriteMeshPart*> parts;
    return parts;
}

}  // namespace

// The list holds raw pointers, so a part must leave it before it dies; after an earlier OnDisable
// this call does nothing.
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

}  // namespace engine
