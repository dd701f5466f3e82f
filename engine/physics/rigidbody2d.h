#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_traits.h"
#include "engine/physics/box2d_handles.h"

namespace engine {

class Collider2D;
class PhysicsSystem;

/// How a body moves: pushed by forces and contacts, moved only by its velocity, or not at all.
enum class RigidbodyType2D { Dynamic, Kinematic, Static };

/// How AddForce and AddTorque apply their amount.
enum class ForceMode2D {
    Force,   // over the next physics step (N, N·m)
    Impulse  // at once (N·s, N·m·s)
};

/// A physics body. Colliders on its object and on descendants without a body of their own belong
/// to it. After each physics step its pose is written to the object's transform; moving the
/// transform from code teleports the body before the next step.
///
/// The fields are the editor values and may be written at any time: the physics step applies
/// changes before it runs. The Set... methods apply at once.
class Rigidbody2D : public Component {
  public:
    /// Dynamic, Kinematic or Static ("Dynamic", "Kinematic", "Static" in content).
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    /// Mass in kilograms, whatever the size of the colliders (dynamic bodies).
    float mass = 1;
    /// Multiplier of the world's gravity for this body.
    float gravityScale = 1;
    /// Linear damping (1/s): 0 keeps the velocity.
    float linearDrag = 0;
    /// Angular damping (1/s).
    float angularDrag = 0.05f;
    /// Keeps the body from turning.
    bool freezeRotation = false;
    /// Takes part in the simulation; false parks the body and its colliders (no contacts, no queries).
    bool simulated = true;

    ~Rigidbody2D() override;

    /// Changes the body type now (it is never done while the world steps; contact handlers may call it).
    void SetBodyType(RigidbodyType2D type);
    /// Switches simulation on or off now.
    void SetSimulated(bool on);

    /// Linear velocity in metres per second.
    Vec2 Velocity() const;
    /// Sets the linear velocity (ignored while static). Box2D moves at most 2 m per step.
    void SetVelocity(Vec2 v);
    /// Angular velocity in degrees per second, counter-clockwise.
    float AngularVelocity() const;
    /// Sets the angular velocity in degrees per second.
    void SetAngularVelocity(float degreesPerSecond);
    /// Pushes the body at its centre of mass.
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    /// Turns the body: a torque (N·m) or, with Impulse, an angular impulse (N·m·s).
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    /// Position of the body in the world; after code moved the transform, the place it is moved to.
    Vec2 Position() const;
    /// Rotation of the body in degrees, likewise.
    float Rotation() const;
    /// Rotational inertia about the centre of mass (kg·m²), 0 while rotation is frozen.
    float Inertia() const;
    /// False while the body sleeps (at rest, skipped by the solver).
    bool IsAwake() const;
    /// Wakes a sleeping body.
    void WakeUp();
    /// The colliders attached to this body now.
    const std::vector<Collider2D*>& AttachedColliders() const { return attached_; }

    /// Makes the body at the transform's pose.
    void OnEnable() override;
    /// Removes the body; its colliders stand alone or join an ancestor's body.
    void OnDisable() override;

  private:
    friend class PhysicsSystem;
    friend class Collider2D;

    void Join(PhysicsSystem& system);
    void Leave();
    // The world is going away: forget the body without touching Box2D.
    void Orphan();
    void ApplyType();
    void ApplyMass();
    void Teleport();
    void SyncBeforeStep();
    void WriteBack();
    b2Body* body() const { return body_.get(); }

    PhysicsSystem* system_ = nullptr;
    size_t index_ = 0;
    BodyHandle body_;
    std::vector<Collider2D*> attached_;
    // What was last given to Box2D, to notice edits of the fields.
    RigidbodyType2D appliedType_ = RigidbodyType2D::Dynamic;
    float appliedMass_ = 0, appliedGravity_ = 0, appliedDrag_ = 0, appliedAngularDrag_ = 0;
    float appliedRotation_ = 0;  // degrees last written to or read from the transform
    unsigned long long seenVersion_ = 0;
    bool massDirty_ = false;
    bool wasAwake_ = false;
    // Velocity kept while there is no body.
    Vec2 velocity_;
    float angularVelocity_ = 0;
};

/// Reads "Dynamic", "Kinematic" or "Static".
template <>
struct FieldTraits<RigidbodyType2D> {
    /// Reads the value of field `f`; a ContentError names the place otherwise.
    static void Read(const nlohmann::json& j, RigidbodyType2D& out, LoadContext& ctx, std::string_view f);
};

}  // namespace engine
