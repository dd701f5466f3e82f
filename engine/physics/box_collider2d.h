#pragma once

#include "engine/physics/collider2d.h"

namespace engine {

/// A rectangle collider: `size` in the object's local units, centred on `offset`.
class BoxCollider2D : public Collider2D {
  public:
    /// Width and height in local units (the object's scale applies).
    Vec2 size{1, 1};

    /// Changes the size now.
    void SetSize(Vec2 s);
    /// Moves the centre now.
    void SetOffset(Vec2 o);

  protected:
    /// One box.
    void BuildPieces(const ShapeFrame& frame, ShapePieces& out) const override;
    std::array<float, 3> ShapeKey() const override { return {size.x, size.y, 0}; }
};

}  // namespace engine
