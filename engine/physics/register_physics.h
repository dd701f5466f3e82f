#pragma once

namespace engine {

/// Registers Rigidbody2D, BoxCollider2D and CapsuleCollider2D for content. The app adds the
/// system with AddPhysicsSystem (engine/physics/physics_system.h).
void RegisterPhysicsComponents();

}  // namespace engine
