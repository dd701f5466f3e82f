/*
 * Lays a capsule out as circle, box, circle in a given frame, and reads its direction from JSON.
 * The setters store a field, then rebuild the outline through the base class.
 */
#include "engine/physics/capsule_collider2d.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

void CapsuleCollider2D::SetSize(Vec2 s) {
    size = s;
    ReshapeNow();
}

void CapsuleCollider2D::SetOffset(Vec2 o) {
    offset = o;
    ReshapeNow();
}

void CapsuleCollider2D::BuildPieces(const ShapeFrame& frame, ShapePieces& out) const {
    // A mirrored object has a negative scale, so the sign is dropped here to keep lengths
    // positive.
    float width = std::fabs(size.x * frame.scale.x), height = std::fabs(size.y * frame.scale.y);
    bool vertical = direction == CapsuleDirection2D::Vertical;
    // The round ends have half the short side as radius; the box spans between their centres.
    float radius = (vertical ? width : height) * 0.5f;
    // Size 0.5 by 1, vertical, unscaled: radius 0.25, reach 0.5 - 0.25 = 0.25. The clamp stops the
    // circles swapping ends when the long side is the shorter.
    float reach = std::max((vertical ? height : width) * 0.5f - radius, 0.0f);
    float c = std::cos(frame.angle), s = std::sin(frame.angle);
    Vec2 axis = vertical ? Vec2{-s, c} : Vec2{c, s};
    Vec2 centre = Place(frame, offset);

    ShapePiece end;
    end.circle = true;
    end.radius = radius;
    end.center = centre - axis * reach;
    out.Add(end);
    ShapePiece middle;
    middle.center = centre;
    middle.halfSize = vertical ? Vec2{radius, reach} : Vec2{reach, radius};
    middle.angle = frame.angle;
    out.Add(middle);
    // Add copied the first circle, so reusing it with a new centre is fine.
    end.center = centre + axis * reach;
    out.Add(end);
}

void FieldTraits<CapsuleDirection2D>::Read(const nlohmann::json& j, CapsuleDirection2D& out, LoadContext& ctx,
                                           std::string_view f) {
    constexpr std::string_view expected = "\"Vertical\" or \"Horizontal\"";
    if (!j.is_string()) ctx.Fail(f, expected, j);
    const std::string& v = j.get_ref<const std::string&>();
    // The match is exact and case-sensitive: "vertical" fails.
    if (v == "Vertical")
        out = CapsuleDirection2D::Vertical;
    else if (v == "Horizontal")
        out = CapsuleDirection2D::Horizontal;
    else
        ctx.Fail(f, expected, j);
}

}  // namespace engine
