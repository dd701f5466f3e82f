#pragma once

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics_settings.h"

class b2World;

namespace engine {

class Collider2D;
class Rigidbody2D;
class ContactRecorder;

/// The 2D physics of the engine: one Box2D world in metres, y up. Each fixed step it
///   1. attaches new colliders and applies edits of bodies and colliders (moved transforms
///      teleport their bodies, changed layers refilter),
///   2. steps the world (8 velocity and 3 position iterations),
///   3. writes the poses of moving bodies to their transforms,
///   4. delivers the contact and trigger events collected during the step.
/// Handlers thus run with the world unlocked and may change bodies, colliders and objects.
class PhysicsSystem : public System {
  public:
    /// An empty world with `settings`; AddPhysicsSystem is the usual way in.
    explicit PhysicsSystem(const PhysicsSettings& settings = {});
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    /// The physics of the current engine, or nullptr if it has none.
    static PhysicsSystem* Current();

    /// One physics step of `dt` seconds with the four phases above.
    void FixedStep(float dt) override;
    /// Takes the object's bodies and colliders out if they are still in.
    void OnObjectDestroyed(GameObject& obj) override;

    /// Takes in the bodies and colliders that were enabled before the system existed.
    void AdoptExisting(Engine& engine);
    /// Attaches colliders waiting for a body; done before each step and each query.
    void FlushPending();

    /// Gravity in metres per second squared.
    Vec2 Gravity() const;
    void SetGravity(Vec2 g);
    /// Makes two layers ignore each other (or collide again); applies to existing contacts.
    void IgnoreLayerCollision(int a, int b, bool ignore);
    /// The layer rules in force.
    const PhysicsSettings& settings() const { return settings_; }

    /// Every collider on a layer of `mask` whose outline overlaps the circle, each once, in the
    /// order of `Best` (nearest to the viewer's back first: lowest z, then oldest).
    void OverlapCircle(Vec2 point, float radius, LayerMask mask, std::vector<Collider2D*>& out);
    /// The collider a single-result query returns among `hits`: lowest z, then the oldest.
    static Collider2D* Best(const std::vector<Collider2D*>& hits);

    /// Number of Box2D bodies in the world (one per Rigidbody2D, one per static collider).
    int BodyCount();
    /// The Box2D world (for the module's own code).
    b2World& world() { return *world_; }

  private:
    friend class Collider2D;
    friend class Rigidbody2D;

    void Register(Rigidbody2D& rb);
    void Unregister(Rigidbody2D& rb);
    void Register(Collider2D& c);
    void Unregister(Collider2D& c);
    void QueueAttach(Collider2D& c);
    void RefilterAll();

    PhysicsSettings settings_;
    std::unique_ptr<ContactRecorder> recorder_;  // outlives the world, which points at it
    std::unique_ptr<b2World> world_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    std::vector<Ref<Collider2D>> pendingAttach_;
    std::vector<Collider2D*> queryScratch_;
    unsigned nextSerial_ = 1;
};

/// The app's way to add physics: reads the "physics" section of project.json (a malformed one is
/// a fatal content error, and the defaults are used), adds the system and takes in what exists.
PhysicsSystem& AddPhysicsSystem(Engine& engine);
/// The same with settings given by the caller (tests).
PhysicsSystem& AddPhysicsSystem(Engine& engine, const PhysicsSettings& settings);

}  // namespace engine
