#pragma once

#include <array>

#include "engine/core/component.h"
#include "engine/physics/box2d_handles.h"
#include "engine/physics/collision2d.h"

namespace engine {

class PhysicsSystem;
class Rigidbody2D;

/// Where a collider's outline is laid out: position and angle (radians) in the body (or the
/// world), and the object's scale, which stretches sizes and offsets.
struct ShapeFrame {
    /// Where the object's origin is.
    Vec2 position;
    /// Turn in radians.
    float angle = 0;
    /// The object's scale (signed: a mirrored object mirrors the offset).
    Vec2 scale{1, 1};
    bool operator==(const ShapeFrame&) const = default;
};

/// One convex piece of a collider's outline: a box or a circle.
struct ShapePiece {
    /// A circle of `radius`, else a box of `halfSize` turned by `angle`.
    bool circle = false;
    /// Centre of the piece.
    Vec2 center;
    /// Half width and half height of a box.
    Vec2 halfSize;
    /// Turn of a box, radians.
    float angle = 0;
    /// Radius of a circle.
    float radius = 0;
};

/// The pieces of one collider (a box is one, a capsule three).
struct ShapePieces {
    /// The pieces; the first `count` are used.
    std::array<ShapePiece, 3> items{};
    /// How many pieces there are.
    int count = 0;
    /// Appends a piece.
    void Add(const ShapePiece& p) { items[static_cast<size_t>(count++)] = p; }
};

/// Base of the colliders. A collider belongs to the nearest Rigidbody2D on its object or an
/// ancestor; without one it is a static collider with a body of its own. The fields may be
/// written at any time (the physics step applies edits before it runs); the Set... methods apply
/// at once. Switching the component off (or its object) takes the collider out of the world.
class Collider2D : public Component {
  public:
    /// A trigger reports entries (OnTriggerEnter2D) and blocks nothing.
    bool isTrigger = false;
    /// Centre of the outline relative to the object, in its local units (scaled with it).
    Vec2 offset;
    /// Friction against other colliders (0 = ice); combined as the square root of the product.
    float friction = 0.4f;
    /// Bounce, 0..1.
    float bounciness = 0;
    /// A one-way platform: it holds what lands on it from above; what comes from below or from
    /// the side passes through (no contact is reported until it holds). Solid colliders only.
    bool oneWay = false;

    ~Collider2D() override;

    /// Switches trigger mode now. Whatever overlaps the collider at the time is reported again
    /// (a trigger enter, or a collision enter when it becomes solid) after the next step.
    void SetTrigger(bool on);
    /// The world box around the outline, from the object's current transform.
    Bounds2D bounds() const;
    /// The body this collider belongs to, or nullptr for a static collider of its own.
    Rigidbody2D* attachedRigidbody() const;
    /// The outline in the world (from the transform), for drawing and checks.
    ShapePieces WorldPieces() const;

    /// Enters the world (built at the next step or query).
    void OnEnable() override;
    /// Leaves the world at once.
    void OnDisable() override;

  protected:
    /// Lays out the outline for the current fields in `frame` (offset and scale included).
    virtual void BuildPieces(const ShapeFrame& frame, ShapePieces& out) const = 0;
    /// Size and direction fields that shape the outline, to notice edits.
    virtual std::array<float, 3> ShapeKey() const = 0;

    /// Offset scaled and turned into `frame`.
    static Vec2 Place(const ShapeFrame& frame, Vec2 local);
    /// Brings the outline in the world up to date with the fields at once.
    void ReshapeNow();

  private:
    friend class PhysicsSystem;
    friend class Rigidbody2D;
    friend class ContactRecorder;
    friend class OverlapQuery;

    void Join(PhysicsSystem& system);
    void Leave();
    void Orphan();
    Rigidbody2D* FindRigidbody() const;
    ShapeFrame FrameInBody() const;
    b2Body* Body() const;
    void Attach(Rigidbody2D* rb);
    void Detach();
    void Reshape(const ShapeFrame& frame);
    void Refilter();
    void WakeTouching();
    void SyncBeforeStep();
    bool InWorld() const { return fixtureCount_ > 0; }

    PhysicsSystem* system_ = nullptr;
    size_t index_ = 0;
    unsigned serial_ = 0;   // creation order, breaks ties between query hits
    bool pending_ = false;  // waiting to be attached at the next flush
    Rigidbody2D* attached_ = nullptr;
    BodyHandle ownBody_;
    std::array<FixtureHandle, 3> fixtures_;
    int fixtureCount_ = 0;
    // What the fixtures were built from, to notice edits.
    int layer_ = 0;
    bool appliedTrigger_ = false;
    float appliedFriction_ = 0, appliedBounciness_ = 0;
    Vec2 appliedOffset_;
    std::array<float, 3> appliedKey_{};
    ShapeFrame appliedFrame_;
    unsigned long long seenVersion_ = 0;
};

}  // namespace engine
