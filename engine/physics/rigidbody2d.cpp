/*
 * Ties a Rigidbody2D component to one Box2D body and converts between degrees and radians on the
 * way. Join creates the body from the component's fields, and Leave gives it up but saves its
 * velocities for the next Join. In between, SyncBeforeStep pushes changed fields and moved
 * transforms into the body before each step, and WriteBack copies the pose out afterwards. The
 * applied values record what the body was last given, and seenVersion_ tells a transform moved by
 * other code from one written here.
 */
#include "engine/physics/rigidbody2d.h"

#include <box2d/box2d.h>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_system.h"

namespace engine {

namespace {

b2BodyType ToBox2D(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

// Box2D moves a body at most b2_maxTranslation per step and cuts faster bodies silently.
void WarnAboveSpeedCap(Vec2 v) {
    // One flag serves all bodies, so only the first excess of the run is logged. With Box2D's
    // default limit of 2 m per step and a step of 0.02 s, the cap is 100 m/s.
    static bool warned = false;
    float step = Time::fixedDeltaTime() > 0 ? Time::fixedDeltaTime() : 0.02f;
    if (!warned && v.Length() * step > b2_maxTranslation) {
        warned = true;
        Log::Warning("Rigidbody2D: velocity above the physics speed cap of " +
                     std::to_string(b2_maxTranslation / step) + " m/s; it will be cut");
    }
}

}  // namespace

Rigidbody2D::~Rigidbody2D() {
    if (system_) Leave();
}

void Rigidbody2D::OnEnable() {
    if (PhysicsSystem* s = PhysicsSystem::Current(); s && !system_) Join(*s);
}

void Rigidbody2D::OnDisable() {
    if (system_) Leave();
}

void Rigidbody2D::Join(PhysicsSystem& system) {
    system_ = &system;
    system.Register(*this);
    Transform& t = transform();
    b2BodyDef def;
    def.type = ToBox2D(bodyType);
    Vec3 p = t.Position();
    def.position.Set(p.x, p.y);
    def.angle = t.Rotation() * kDegToRad;
    def.linearVelocity.Set(velocity_.x, velocity_.y);
    def.angularVelocity = angularVelocity_ * kDegToRad;
    def.linearDamping = linearDrag;
    def.angularDamping = angularDrag;
    def.gravityScale = gravityScale;
    def.fixedRotation = freezeRotation;
    def.enabled = simulated;
    body_ = BodyHandle(system.world().CreateBody(&def));
    appliedType_ = bodyType;
    appliedGravity_ = gravityScale;
    appliedDrag_ = linearDrag;
    appliedAngularDrag_ = angularDrag;
    appliedRotation_ = t.Rotation();
    seenVersion_ = t.Version();
    // Starting as awake makes the first WriteBack copy the pose even if the body is already asleep
    // by then, and the dirty mark has the mass set before the first step.
    wasAwake_ = true;
    massDirty_ = true;
    // Colliders below that belonged to an ancestor's body or stood alone now belong here.
    for (Collider2D* c : gameObject().GetComponentsInChildren<Collider2D>()) {
        // The collider's own search decides: one that finds a different body, or is already
        // attached here, stays as it is.
        if (!c->system_ || c->attached_ == this || c->FindRigidbody() != this) continue;
        c->Detach();
        system.QueueAttach(*c);
    }
}

void Rigidbody2D::Leave() {
    if (body_) {
        // Read while the body still exists. Once it is gone, Velocity and AngularVelocity return
        // these saved values, and Join starts a new body with them.
        velocity_ = Velocity();
        angularVelocity_ = AngularVelocity();
    }
    // The colliders look for another body (or stand alone) at the next flush.
    auto colliders = attached_;
    // Walks a copy, so the loop stays valid even if Detach edits attached_. The colliders detach
    // before the body is reset, because Box2D destroys a body's fixtures along with it.
    for (Collider2D* c : colliders) {
        c->Detach();
        system_->QueueAttach(*c);
    }
    attached_.clear();
    body_.Reset();
    system_->Unregister(*this);
    system_ = nullptr;
}

void Rigidbody2D::Orphan() {
    body_.Release();
    attached_.clear();
    system_ = nullptr;
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    bodyType = type;
    // Box2D does not allow this change during a step. While the world is locked only the field is
    // set, and SyncBeforeStep applies it before the next step.
    if (body_ && !system_->world().IsLocked()) ApplyType();
}

void Rigidbody2D::SetSimulated(bool on) {
    simulated = on;
    if (body_ && !system_->world().IsLocked()) body_->SetEnabled(on);
}

void Rigidbody2D::ApplyType() {
    if (appliedType_ == bodyType) return;
    appliedType_ = bodyType;
    body_->SetType(ToBox2D(bodyType));
    // Box2D's SetType recomputes the mass from the shapes, so the mass field has to be applied
    // again.
    massDirty_ = true;
    if (bodyType != RigidbodyType2D::Static) wasAwake_ = true;
}

void Rigidbody2D::ApplyMass() {
    massDirty_ = false;
    appliedMass_ = mass;
    if (!body_ || body_->GetType() != b2_dynamicBody) return;
    // Box2D makes mass from the shapes' area; keep their centre and inertia shape, set the mass.
    body_->ResetMassData();
    b2MassData md;
    body_->GetMassData(&md);
    // A mass of zero or less is applied as 1.
    float want = mass > 0 ? mass : 1.0f;
    float ratio = md.mass > 0 ? want / md.mass : 1.0f;
    // Box2D gives the inertia about the body origin, so the part due to the offset centre is taken
    // out, the rest scaled with the mass, and the offset part added back for the new mass. With
    // mass 2, inertia 5, a centre 1 m away and a wanted mass of 6: 5 - 2 = 3, times 3 is 9, plus 6
    // is 15.
    float centred = md.I - md.mass * b2Dot(md.center, md.center);
    float scaledCentred = centred * ratio;
    md.mass = want;
    // A centred inertia of about zero, as with fixed rotation, is passed as 0, because Box2D
    // asserts that a positive inertia stays positive once the offset part is removed.
    md.I = scaledCentred > 1e-9f ? scaledCentred + want * b2Dot(md.center, md.center) : 0.0f;
    body_->SetMassData(&md);
}

Vec2 Rigidbody2D::Velocity() const {
    if (!body_) return velocity_;
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    WarnAboveSpeedCap(v);
    if (!body_) {
        velocity_ = v;
        return;
    }
    body_->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::AngularVelocity() const {
    return body_ ? body_->GetAngularVelocity() / kDegToRad : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!body_) {
        angularVelocity_ = degreesPerSecond;
        return;
    }
    body_->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (!body_) return;
    // An impulse takes effect at once, divided by the current mass, so waiting colliders and mass
    // edits must go in first. An impulse of 6 on a mass of 3 adds 2 m/s; with an outdated mass of
    // 1 it would add 6.
    system_->FlushPending();
    if (massDirty_ || appliedMass_ != mass) ApplyMass();
    if (mode == ForceMode2D::Impulse)
        body_->ApplyLinearImpulseToCenter({force.x, force.y}, true);
    else
        body_->ApplyForceToCenter({force.x, force.y}, true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!body_) return;
    // Same order as in AddForce, here because the turning effect depends on the inertia that
    // ApplyMass sets.
    system_->FlushPending();
    if (massDirty_ || appliedMass_ != mass) ApplyMass();
    if (mode == ForceMode2D::Impulse)
        body_->ApplyAngularImpulse(torque, true);
    else
        body_->ApplyTorque(torque, true);
}

Vec2 Rigidbody2D::Position() const {
    // A transform moved by code since the last step is where the body goes at the next one.
    if (!body_ || transform().Version() != seenVersion_) return transform().Position().XY();
    b2Vec2 p = body_->GetPosition();
    return {p.x, p.y};
}

float Rigidbody2D::Rotation() const {
    if (!body_ || transform().Version() != seenVersion_) return transform().Rotation();
    return body_->GetAngle() / kDegToRad;
}

float Rigidbody2D::Inertia() const {
    // Moves the inertia from the body origin to the centre of mass: 15 with mass 6 and a centre 1
    // m away gives 9.
    return body_ ? body_->GetInertia() -
                       body_->GetMass() * b2Dot(body_->GetLocalCenter(), body_->GetLocalCenter())
                 : 0.0f;
}

bool Rigidbody2D::IsAwake() const {
    return body_ && body_->IsAwake();
}

void Rigidbody2D::WakeUp() {
    if (body_) body_->SetAwake(true);
}

void Rigidbody2D::Teleport() {
    Transform& t = transform();
    Vec3 p = t.Position();
    appliedRotation_ = t.Rotation();
    body_->SetTransform({p.x, p.y}, appliedRotation_ * kDegToRad);
    if (body_->GetType() != b2_staticBody) {
        body_->SetAwake(true);
        wasAwake_ = true;
    }
}

void Rigidbody2D::SyncBeforeStep() {
    if (!body_) return;
    ApplyType();
    if (simulated != body_->IsEnabled()) body_->SetEnabled(simulated);
    if (gravityScale != appliedGravity_) body_->SetGravityScale(appliedGravity_ = gravityScale);
    if (linearDrag != appliedDrag_) body_->SetLinearDamping(appliedDrag_ = linearDrag);
    if (angularDrag != appliedAngularDrag_) body_->SetAngularDamping(appliedAngularDrag_ = angularDrag);
    if (freezeRotation != body_->IsFixedRotation()) {
        body_->SetFixedRotation(freezeRotation);
        // SetFixedRotation also resets Box2D's mass data from the shapes, so the mass must be set
        // again.
        massDirty_ = true;
    }
    if (mass != appliedMass_) massDirty_ = true;
    auto v = transform().Version();
    // WriteBack records the version its own writes produce, so a difference here means that
    // something else moved the transform since.
    if (v != seenVersion_) {
        seenVersion_ = v;
        Teleport();
    }
}

void Rigidbody2D::WriteBack() {
    if (!body_ || body_->GetType() == b2_staticBody || !body_->IsEnabled()) return;
    bool awake = body_->IsAwake();
    // A body that fell asleep in this step still gets its last pose.
    if (!awake && !wasAwake_) return;
    wasAwake_ = awake;
    Transform& t = transform();
    b2Vec2 p = body_->GetPosition();
    // Physics has no z, so the transform keeps its own.
    t.SetPosition({p.x, p.y, t.Position().z});
    float degrees = body_->GetAngle() / kDegToRad;
    // An unchanged angle is not written again, so a body that only slides leaves the transform's
    // rotation alone.
    if (degrees != appliedRotation_) {
        t.SetRotation(degrees);
        appliedRotation_ = degrees;
    }
    // Taken after the writes above; otherwise the next SyncBeforeStep would take them for a move
    // by game code and teleport the body. The attached colliders' versions are refreshed for the
    // same reason, as their transforms may follow this one.
    seenVersion_ = t.Version();
    for (Collider2D* c : attached_) c->seenVersion_ = c->transform().Version();
}

void FieldTraits<RigidbodyType2D>::Read(const nlohmann::json& j, RigidbodyType2D& out, LoadContext& ctx,
                                        std::string_view f) {
    constexpr std::string_view expected = "\"Dynamic\", \"Kinematic\" or \"Static\"";
    if (!j.is_string()) ctx.Fail(f, expected, j);
    const std::string& s = j.get_ref<const std::string&>();
    // The match is exact and case counts, so "dynamic" is rejected.
    if (s == "Dynamic")
        out = RigidbodyType2D::Dynamic;
    else if (s == "Kinematic")
        out = RigidbodyType2D::Kinematic;
    else if (s == "Static")
        out = RigidbodyType2D::Static;
    else
        ctx.Fail(f, expected, j);
}

}  // namespace engine
