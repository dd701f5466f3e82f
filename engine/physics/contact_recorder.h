#pragma once

#include <functional>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <box2d/box2d.h>

#include "engine/core/ref.h"
#include "engine/physics/collision2d.h"

namespace engine {

class Collider2D;
class Component;
class GameObject;
struct PhysicsSettings;

/// Box2D's contact filter and listener for the physics system. During the step it only filters
/// by layer and writes down the contacts that begin; Deliver hands them to the components after
/// the step. Box2D reports each pair of fixtures, and a capsule has three: contacts are counted
/// per pair of colliders, so an entry is reported once, when the first fixture pair touches, and
/// again only after every pair has let go.
class ContactRecorder : public b2ContactFilter, public b2ContactListener {
  public:
    /// How far (world units) a fixture landing on a one-way platform may have sunk into it and
    /// still be held: a little more than Box2D lets bodies overlap.
    static constexpr float kOneWaySink = 0.08f;
    /// Upward speed (units/s, relative to the platform) above which nothing is held: a body on
    /// its way up through a one-way platform is never stopped at its top.
    static constexpr float kOneWayRise = 0.5f;

    /// Filters by the layer rules in `settings`, which must outlive the recorder.
    explicit ContactRecorder(const PhysicsSettings& settings) : settings_(&settings) {}

    /// During the step: whether the layers of the two fixtures' colliders meet.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    /// During the step: counts the pair and writes the contact down if it is the pair's first.
    /// A contact with a one-way collider waits for PreSolve to let it hold.
    void BeginContact(b2Contact* contact) override;
    /// During the step, before a touching contact is solved: a one-way collider's contact holds
    /// only while the other collider is on top of it (its lowest point, over all its fixtures, at
    /// most kOneWaySink below the platform's top) and not rising; otherwise it is switched off for
    /// this step.
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    /// During the step, or at once when a fixture, body or body type goes: uncounts the pair.
    void EndContact(b2Contact* contact) override;

    /// Hands the contacts that began since the last call to both sides, in the order they began.
    /// A contact is dropped once either collider is gone, switched off or its object is being
    /// destroyed, so a handler that destroys the other object gets no later events for it.
    void Deliver();
    /// Number of collider pairs touching now (tests).
    size_t TouchingPairs() const { return touching_.size(); }

  private:
    struct PairKey {
        const Collider2D* a;
        const Collider2D* b;
        bool operator==(const PairKey&) const = default;
    };
    struct PairHash {
        size_t operator()(const PairKey& k) const {
            auto x = reinterpret_cast<std::uintptr_t>(k.a), y = reinterpret_cast<std::uintptr_t>(k.b);
            return std::hash<std::uintptr_t>()(x * 31u + y);
        }
    };
    struct Began {
        Ref<Collider2D> a, b;
        bool trigger = false;
        Vec2 velocityA, velocityB;
        Vec2 normal;  // from a towards b
        std::array<Vec2, 2> points{};
        std::array<float, 2> separations{};
        int pointCount = 0;
    };

    static PairKey Key(const Collider2D* a, const Collider2D* b) {
        return a < b ? PairKey{a, b} : PairKey{b, a};
    }
    static bool StillThere(const Ref<Collider2D>& c);
    void SendTrigger(Collider2D& self, Collider2D& other, const Ref<Collider2D>& selfRef,
                     const Ref<Collider2D>& otherRef);
    void SendCollision(const Began& e, bool asA);
    // The objects that hear about a contact of `c`: its own and its body's, if that is another.
    static void Receivers(Collider2D& c, GameObject*& first, GameObject*& second);
    void Snapshot(GameObject& obj);
    // Calls `hook` on the components of the objects that hear about `self`'s contact.
    void Notify(Collider2D& self, const Ref<Collider2D>& selfRef, const Ref<Collider2D>& otherRef,
                const std::function<void(Component&)>& hook);

    void Record(b2Contact* contact);

    const PhysicsSettings* settings_;
    std::unordered_set<const b2Contact*> oneWayWaiting_;  // touching, not yet held
    std::unordered_map<PairKey, int, PairHash> touching_;
    std::vector<Began> began_, delivering_;
    std::vector<Ref<Component>> scratch_;
};

}  // namespace engine
