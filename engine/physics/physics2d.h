#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/physics/layer_mask.h"

namespace engine {

class Collider2D;

/// Queries and settings of the current engine's physics, for game code. Queries see colliders
/// where the last physics step left them (a transform moved since is seen after the next step)
/// and include triggers; colliders of objects being destroyed are left out.
class Physics2D {
  public:
    /// One collider on a layer of `layerMask` whose outline overlaps the circle (exact test),
    /// or nullptr. With several, the one with the lowest z, then the oldest.
    static Collider2D* OverlapCircle(Vec2 point, float radius, LayerMask layerMask = LayerMask::Everything());
    /// Every such collider, each once.
    static std::vector<Collider2D*> OverlapCircleAll(Vec2 point, float radius,
                                                     LayerMask layerMask = LayerMask::Everything());
    /// Gravity in metres per second squared ((0, -9.81) without a physics system).
    static Vec2 gravity();
    /// Changes gravity.
    static void SetGravity(Vec2 g);
    /// Makes layers `a` and `b` pass through each other (or collide again with `ignore` false).
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    /// True if layers `a` and `b` ignore each other.
    static bool GetIgnoreLayerCollision(int a, int b);
};

}  // namespace engine
