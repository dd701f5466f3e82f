/*
 * Keeps a collider component and its Box2D fixtures in step. Enabling registers the collider and
 * queues it; Attach later builds fixtures from the pieces the subclass lays out and records the
 * values used. SyncBeforeStep compares that record with the current fields and transform, then
 * refilters, updates the material, reshapes in place or attaches anew. Fixtures sit on a
 * Rigidbody2D's body when one is found, else on a static body the collider owns.
 */
#include "engine/physics/collider2d.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "engine/core/game_object.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody2d.h"

namespace engine {

namespace {

// Box2D's polygon code asserts on boxes without area; no side is made thinner than this.
constexpr float kMinHalfSide = 0.0025f;

int LayerOf(const GameObject& obj) {
    return obj.layer >= 0 && obj.layer < kLayerCount ? obj.layer : 0;
}

Vec2 Rotate(Vec2 v, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The casts rely on `p.circle` matching the shape's real type. Attach picks the shape by the same
// flag; Reshape depends on the subclass producing the same kinds in the same order.
void WriteShape(b2Shape& shape, const ShapePiece& p) {
    if (p.circle) {
        auto& circle = static_cast<b2CircleShape&>(shape);
        circle.m_p.Set(p.center.x, p.center.y);
        circle.m_radius = p.radius;
    } else {
        auto& box = static_cast<b2PolygonShape&>(shape);
        box.SetAsBox(std::max(p.halfSize.x, kMinHalfSide), std::max(p.halfSize.y, kMinHalfSide),
                     {p.center.x, p.center.y}, p.angle);
    }
}

}  // namespace

Collider2D::~Collider2D() {
    if (system_) Leave();
}

Vec2 Collider2D::Place(const ShapeFrame& frame, Vec2 local) {
    return frame.position + Rotate({local.x * frame.scale.x, local.y * frame.scale.y}, frame.angle);
}

void Collider2D::OnEnable() {
    // The `!system_` test prevents a second registration. With no current physics system the
    // collider simply stays out of the world.
    if (PhysicsSystem* s = PhysicsSystem::Current(); s && !system_) Join(*s);
}

void Collider2D::OnDisable() {
    if (system_) Leave();
}

// Creates no fixtures yet, so InWorld() stays false until the queued attach happens.
void Collider2D::Join(PhysicsSystem& system) {
    system_ = &system;
    system.Register(*this);
    system.QueueAttach(*this);
}

void Collider2D::Leave() {
    Detach();
    pending_ = false;
    system_->Unregister(*this);
    system_ = nullptr;
}

// Drops the Box2D pointers without destroying them, for when the world takes its bodies and
// fixtures down itself. Going through Detach here would destroy them a second time.
void Collider2D::Orphan() {
    for (auto& f : fixtures_) f.Release();
    ownBody_.Release();
    fixtureCount_ = 0;
    attached_ = nullptr;
    pending_ = false;
    system_ = nullptr;
}

// Starts at the collider's own object and walks up. A Rigidbody2D that has no Box2D body yet is
// passed over, and the search goes on to the next ancestor.
Rigidbody2D* Collider2D::FindRigidbody() const {
    for (const Transform* t = &transform(); t; t = t->Parent())
        if (Rigidbody2D* rb = t->gameObject().GetComponent<Rigidbody2D>(); rb && rb->body()) return rb;
    return nullptr;
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    if (attached_) return attached_;
    // Before the fixtures exist, this answers with the body the collider would join now. Once it
    // is in the world, a null `attached_` means it is static.
    return InWorld() ? nullptr : FindRigidbody();
}

b2Body* Collider2D::Body() const {
    return attached_ ? attached_->body() : ownBody_.get();
}

// With the rigidbody on the same object, or none, the pose stays zero and just the scale is filled
// in, because the body itself carries position and angle. For a child at (2, 1) under a body at
// (2, 0) turned 90 degrees, the difference (0, 1) turns back to (1, 0).
ShapeFrame Collider2D::FrameInBody() const {
    const Transform& t = transform();
    Vec3 s = t.LossyScale();
    ShapeFrame f;
    f.scale = {s.x, s.y};
    if (attached_ && &attached_->gameObject() != &gameObject()) {
        // On a child of the body's object: the child's pose in the body's (unscaled) frame.
        const Transform& bt = attached_->transform();
        float bodyAngle = bt.Rotation() * kDegToRad;
        f.position = Rotate((t.Position() - bt.Position()).XY(), -bodyAngle);
        f.angle = t.Rotation() * kDegToRad - bodyAngle;
    }
    return f;
}

// Builds everything from scratch; a null `rb` means a static body of its own. `rb` is a copy, so
// Attach(attached_) still works after Detach has cleared the member. Needs `system_` set and an
// unlocked world, since Box2D cannot create or destroy fixtures during a step.
void Collider2D::Attach(Rigidbody2D* rb) {
    Detach();
    b2World& world = system_->world();
    attached_ = rb;
    const Transform& t = transform();
    if (!rb) {
        b2BodyDef def;
        def.type = b2_staticBody;
        Vec3 p = t.Position();
        def.position.Set(p.x, p.y);
        def.angle = t.Rotation() * kDegToRad;
        ownBody_ = BodyHandle(world.CreateBody(&def));
    }
    layer_ = LayerOf(gameObject());
    appliedTrigger_ = isTrigger;
    appliedFriction_ = friction;
    appliedBounciness_ = bounciness;
    appliedOffset_ = offset;
    appliedKey_ = ShapeKey();
    // Must come after `attached_` is set, because FrameInBody measures against that body.
    appliedFrame_ = FrameInBody();
    seenVersion_ = t.Version();

    ShapePieces pieces;
    BuildPieces(appliedFrame_, pieces);
    b2Body* body = Body();
    for (int i = 0; i < pieces.count; ++i) {
        const ShapePiece& p = pieces.items[static_cast<size_t>(i)];
        // Stack shapes are enough here: CreateFixture clones the shape it is given.
        b2CircleShape circle;
        b2PolygonShape box;
        b2Shape& shape = p.circle ? static_cast<b2Shape&>(circle) : static_cast<b2Shape&>(box);
        WriteShape(shape, p);
        b2FixtureDef def;
        def.shape = &shape;
        def.density = 1;
        def.friction = friction;
        def.restitution = bounciness;
        def.isSensor = isTrigger;
        // The way back from a Box2D fixture to its collider; WakeTouching reads it to recognise
        // its own contacts.
        def.userData.pointer = reinterpret_cast<uintptr_t>(this);
        fixtures_[static_cast<size_t>(i)] = FixtureHandle(body->CreateFixture(&def));
    }
    fixtureCount_ = pieces.count;
    if (rb) {
        rb->attached_.push_back(this);
        rb->massDirty_ = true;
        rb->WakeUp();
    }
}

void Collider2D::Detach() {
    // Has to happen while the contacts still exist: destroying the fixtures removes them, and a
    // sleeping body that rested on this collider would otherwise not be woken here.
    if (fixtureCount_ > 0) WakeTouching();
    // Fixtures go before `ownBody_`, since destroying a body frees its fixtures and would leave
    // these handles dangling.
    for (auto& f : fixtures_) f.Reset();
    fixtureCount_ = 0;
    ownBody_.Reset();
    if (attached_) {
        std::erase(attached_->attached_, this);
        attached_->massDirty_ = true;
        attached_ = nullptr;
    }
}

void Collider2D::WakeTouching() {
    b2Body* body = Body();
    if (!body) return;
    body->SetAwake(true);
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
        const Collider2D* a =
            reinterpret_cast<Collider2D*>(ce->contact->GetFixtureA()->GetUserData().pointer);
        const Collider2D* b =
            reinterpret_cast<Collider2D*>(ce->contact->GetFixtureB()->GetUserData().pointer);
        // The body may carry other colliders too, so a neighbour is woken only if the contact
        // involves this one.
        if (a == this || b == this) ce->other->SetAwake(true);
    }
}

void Collider2D::Reshape(const ShapeFrame& frame) {
    // Edited in place, so the contacts (and what is inside a trigger) carry on.
    appliedFrame_ = frame;
    appliedOffset_ = offset;
    appliedKey_ = ShapeKey();
    ShapePieces pieces;
    BuildPieces(frame, pieces);
    for (int i = 0; i < fixtureCount_ && i < pieces.count; ++i)
        WriteShape(*fixtures_[static_cast<size_t>(i)]->GetShape(), pieces.items[static_cast<size_t>(i)]);
    b2Body* body = Body();
    body->SetTransform(body->GetPosition(), body->GetAngle());  // refresh the broad-phase boxes
    WakeTouching();
    if (attached_) attached_->massDirty_ = true;
}

void Collider2D::ReshapeNow() {
    // During a step the world is locked; the changed field then waits for SyncBeforeStep to notice
    // it. Outside a step, the flush first builds colliders that are still queued.
    if (!system_ || system_->world().IsLocked()) return;
    system_->FlushPending();
    if (InWorld()) Reshape(FrameInBody());
}

void Collider2D::Refilter() {
    // Contacts the new layer rules forbid end at the next step; Box2D wakes the bodies they held.
    for (int i = 0; i < fixtureCount_; ++i) fixtures_[static_cast<size_t>(i)]->Refilter();
}

void Collider2D::SetTrigger(bool on) {
    isTrigger = on;
    if (!system_ || system_->world().IsLocked()) return;
    // The flush may have just attached this collider with the new value; comparing with
    // `appliedTrigger_` below then avoids building it twice.
    system_->FlushPending();
    // Made anew, so what overlaps it now begins a contact of the new kind at the next step.
    if (InWorld() && appliedTrigger_ != on) Attach(attached_);
}

Bounds2D Collider2D::bounds() const {
    ShapePieces pieces = WorldPieces();
    // Starts inside out, so the first point grown replaces both corners.
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    auto grow = [&](Vec2 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    };
    for (int i = 0; i < pieces.count; ++i) {
        const ShapePiece& p = pieces.items[static_cast<size_t>(i)];
        if (p.circle) {
            grow(p.center - Vec2{p.radius, p.radius});
            grow(p.center + Vec2{p.radius, p.radius});
            continue;
        }
        for (Vec2 corner : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}})
            grow(p.center + Rotate({corner.x * p.halfSize.x, corner.y * p.halfSize.y}, p.angle));
    }
    if (pieces.count == 0) return {transform().Position().XY(), {}};
    return {lo, hi - lo};
}

ShapePieces Collider2D::WorldPieces() const {
    const Transform& t = transform();
    Vec3 s = t.LossyScale();
    ShapeFrame world{t.Position().XY(), t.Rotation() * kDegToRad, {s.x, s.y}};
    ShapePieces pieces;
    BuildPieces(world, pieces);
    return pieces;
}

// Checks run from the most to the least sweeping change. Attach records every applied value
// afresh, so both branches that call it return at once.
void Collider2D::SyncBeforeStep() {
    if (!InWorld()) return;
    if (isTrigger != appliedTrigger_) {
        Attach(attached_);
        return;
    }
    if (int layer = LayerOf(gameObject()); layer != layer_) {
        layer_ = layer;
        Refilter();
    }
    if (friction != appliedFriction_ || bounciness != appliedBounciness_) {
        appliedFriction_ = friction;
        appliedBounciness_ = bounciness;
        for (int i = 0; i < fixtureCount_; ++i) {
            fixtures_[static_cast<size_t>(i)]->SetFriction(friction);
            fixtures_[static_cast<size_t>(i)]->SetRestitution(bounciness);
        }
    }
    auto v = transform().Version();
    bool moved = v != seenVersion_;
    if (moved) {
        seenVersion_ = v;
        // Moved by code, maybe to another parent: it may belong to another body now.
        if (Rigidbody2D* want = FindRigidbody(); want != attached_) {
            Attach(want);
            return;
        }
        // A static collider's pose lives in its own body, so a move is passed on there rather than
        // into the shapes.
        if (!attached_) {
            const Transform& t = transform();
            Vec3 p = t.Position();
            ownBody_->SetTransform({p.x, p.y}, t.Rotation() * kDegToRad);
        }
    }
    if (moved || offset != appliedOffset_ || ShapeKey() != appliedKey_) {
        ShapeFrame f = FrameInBody();
        // A move alone need not change the outline: a static collider that was just shifted keeps
        // the same frame, which holds only its scale, and skips the reshape.
        if (f != appliedFrame_ || offset != appliedOffset_ || ShapeKey() != appliedKey_) Reshape(f);
    }
}

}  // namespace engine
