#pragma once

#include "engine/core/field_traits.h"
#include "engine/physics/collider2d.h"

namespace engine {

/// Which way a capsule stretches.
enum class CapsuleDirection2D { Vertical, Horizontal };

/// A capsule collider: a box of `size` with fully rounded ends, built as two circles and the box
/// between them on one body, so a runner slides over the seams of separate ground tiles.
class CapsuleCollider2D : public Collider2D {
  public:
    /// Width and height in local units (the object's scale applies); the ends are round along
    /// `direction`, with a radius of half the other side.
    Vec2 size{0.5f, 1};
    /// Vertical (round top and bottom) or Horizontal (round left and right).
    CapsuleDirection2D direction = CapsuleDirection2D::Vertical;

    /// Changes the size now.
    void SetSize(Vec2 s);
    /// Moves the centre now.
    void SetOffset(Vec2 o);

  protected:
    /// Bottom (or left) circle, the box between, top (or right) circle.
    void BuildPieces(const ShapeFrame& frame, ShapePieces& out) const override;
    std::array<float, 3> ShapeKey() const override {
        return {size.x, size.y, direction == CapsuleDirection2D::Vertical ? 0.0f : 1.0f};
    }
};

/// Reads "Vertical" or "Horizontal".
template <>
struct FieldTraits<CapsuleDirection2D> {
    /// Reads the value of field `f`; a ContentError names the place otherwise.
    static void Read(const nlohmann::json& j, CapsuleDirection2D& out, LoadContext& ctx, std::string_view f);
};

}  // namespace engine
