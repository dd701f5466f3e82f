/*
 * Static calls for game code are forwarded to the current PhysicsSystem. Without one, queries find
 * nothing, setters do nothing and getters answer with defaults.
 */
#include "engine/physics/physics2d.h"

#include "engine/physics/physics_system.h"

namespace engine {

Collider2D* Physics2D::OverlapCircle(Vec2 point, float radius, LayerMask layerMask) {
    PhysicsSystem* s = PhysicsSystem::Current();
    if (!s) return nullptr;
    // Shared by all callers, so this must stay on one thread. The system clears it before filling
    // it and leaves it sorted, which Best depends on.
    static std::vector<Collider2D*> hits;  // reused: the character asks several times per step
    s->OverlapCircle(point, radius, layerMask, hits);
    return PhysicsSystem::Best(hits);
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 point, float radius, LayerMask layerMask) {
    std::vector<Collider2D*> hits;
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->OverlapCircle(point, radius, layerMask, hits);
    return hits;
}

Vec2 Physics2D::gravity() {
    PhysicsSystem* s = PhysicsSystem::Current();
    return s ? s->Gravity() : PhysicsSettings{}.gravity;
}

void Physics2D::SetGravity(Vec2 g) {
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->SetGravity(g);
}

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->IgnoreLayerCollision(a, b, ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int a, int b) {
    PhysicsSystem* s = PhysicsSystem::Current();
    // Without a system no layers count as ignored.
    return s && !s->settings().LayersCollide(a, b);
}

}  // namespace engine
