/*
 * Lays a rectangle out as one box piece; the setters store a field and have the base class apply
 * it.
 */
#include "engine/physics/box_collider2d.h"

#include <cmath>

namespace engine {

void BoxCollider2D::SetSize(Vec2 s) {
    size = s;
    ReshapeNow();
}

void BoxCollider2D::SetOffset(Vec2 o) {
    offset = o;
    ReshapeNow();
}

void BoxCollider2D::BuildPieces(const ShapeFrame& frame, ShapePieces& out) const {
    ShapePiece box;
    box.center = Place(frame, offset);
    // A mirrored scale must not give negative sides: size 2 at scale -3 yields 3.
    box.halfSize = {std::fabs(size.x * frame.scale.x) * 0.5f, std::fabs(size.y * frame.scale.y) * 0.5f};
    box.angle = frame.angle;
    out.Add(box);
}

}  // namespace engine
