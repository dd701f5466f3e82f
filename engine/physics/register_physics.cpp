/*
 * Binds the fields of the physics components to the names content uses for them. Each component
 * body lists its fields on the builder `r`, the two colliders sharing one list for what they have
 * in common, and the function at the end registers the three types.
 */
#include "engine/physics/register_physics.h"

#include "engine/core/registry.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/capsule_collider2d.h"
#include "engine/physics/rigidbody2d.h"

namespace engine {

namespace {

// The fields every collider shares.
template <class T>
void ColliderFields(TypeBuilder<T>& r) {
    // The `template` keyword is required because the type of r depends on T. The value types are
    // spelled out because &T::offset, for an inherited field, has the base class's member-pointer
    // type, which then converts to T's.
    r.template Field<bool>("isTrigger", &T::isTrigger)
        .template Field<Vec2>("offset", &T::offset)
        .template Field<float>("friction", &T::friction)
        .template Field<float>("bounciness", &T::bounciness)
        .template Field<bool>("oneWay", &T::oneWay);
}

}  // namespace

BRAMBLE_COMPONENT(Rigidbody2D) {
    r.Field("bodyType", &Rigidbody2D::bodyType)
        .Field("mass", &Rigidbody2D::mass)
        .Field("gravityScale", &Rigidbody2D::gravityScale)
        .Field("linearDrag", &Rigidbody2D::linearDrag)
        .Field("angularDrag", &Rigidbody2D::angularDrag)
        .Field("freezeRotation", &Rigidbody2D::freezeRotation)
        .Field("simulated", &Rigidbody2D::simulated);
}

BRAMBLE_COMPONENT(BoxCollider2D) {
    ColliderFields(r);
    r.Field("size", &BoxCollider2D::size);
}

BRAMBLE_COMPONENT(CapsuleCollider2D) {
    ColliderFields(r);
    r.Field("size", &CapsuleCollider2D::size).Field("direction", &CapsuleCollider2D::direction);
}

void RegisterPhysicsComponents() {
    BRAMBLE_REGISTER(Rigidbody2D);
    BRAMBLE_REGISTER(BoxCollider2D);
    BRAMBLE_REGISTER(CapsuleCollider2D);
}

}  // namespace engine
