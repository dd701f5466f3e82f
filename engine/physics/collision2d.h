#pragma once

#include <array>
#include <span>

#include "engine/core/math.h"

namespace engine {

class GameObject;
class Collider2D;
class Rigidbody2D;

/// One point where two colliders touch, in world units.
struct ContactPoint2D {
    /// The point in the world, between the two surfaces.
    Vec2 point;
    /// Unit normal of the contact, pointing from the other collider towards this one.
    Vec2 normal;
    /// Distance between the surfaces (negative while they overlap).
    float separation = 0;
};

/// A solid contact that began, as the receiving side sees it (handed to OnCollisionEnter2D). It
/// lives for the call only; keep Refs, not these pointers, beyond it.
struct Collision2D {
    /// The other scene object (the one the other collider sits on).
    GameObject* gameObject = nullptr;
    /// The other collider.
    Collider2D* collider = nullptr;
    /// The other collider's body, or nullptr for a collider without a Rigidbody2D.
    Rigidbody2D* otherRigidbody = nullptr;
    /// The receiving side's own collider in this contact.
    Collider2D* thisCollider = nullptr;
    /// The receiving side's body, or nullptr.
    Rigidbody2D* thisRigidbody = nullptr;
    /// Velocity of the other body minus that of this one when the contact began (m/s): a body
    /// landing on still ground sees a positive y.
    Vec2 relativeVelocity;
    /// Contact points when the contact began (Box2D gives one or two).
    std::array<ContactPoint2D, 2> points{};
    /// How many entries of `points` are used.
    int pointCount = 0;

    /// Number of contact points.
    int contactCount() const { return pointCount; }
    /// Contact point `i` (0 <= i < contactCount()).
    const ContactPoint2D& GetContact(int i) const { return points[static_cast<size_t>(i)]; }
    /// The used contact points.
    std::span<const ContactPoint2D> contacts() const {
        return {points.data(), static_cast<size_t>(pointCount)};
    }
};

/// An axis-aligned box in the world: its minimum corner and its size.
struct Bounds2D {
    /// Lower-left corner.
    Vec2 min;
    /// Width and height.
    Vec2 size;

    /// Upper-right corner.
    Vec2 Max() const { return min + size; }
    /// Centre of the box.
    Vec2 Center() const { return min + size * 0.5f; }
    /// True if `p` lies inside or on the edge.
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

}  // namespace engine
