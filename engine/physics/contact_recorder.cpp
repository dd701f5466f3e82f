#include "engine/physics/contact_recorder.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/rigidbody2d.h"

namespace engine {

namespace {

// The fixture's user data holds the collider's address as an integer, and zero comes back as
// nullptr. Record dereferences the result untested, so its callers must have ruled nullptr out.
Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

Vec2 ToVec(const b2Vec2& v) {
    return {v.x, v.y};
}

// The fixture of a one-way collider in a solid contact, or nullptr.
b2Fixture* OneWayOf(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    // Box2D never calls PreSolve for sensors, so a trigger treated as one-way would wait forever
    // and never be reported.
    if (fa->IsSensor() || fb->IsSensor()) return nullptr;
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    // If both colliders are one-way, fixture A's counts as the platform.
    if (a && a->oneWay) return fa;
    if (b && b->oneWay) return fb;
    return nullptr;
}

// The lowest point of the whole collider `f` belongs to. A capsule is three fixtures: judged
// alone, its upper circle that came up through a one-way platform would stand on it.
float LowestOfCollider(b2Fixture* f) {
    const Collider2D* owner = ColliderOf(f);
    b2Body* body = f->GetBody();
    float lowest = std::numeric_limits<float>::max();
    for (b2Fixture* g = body->GetFixtureList(); g; g = g->GetNext()) {
        if (g != f && ColliderOf(g) != owner) continue;
        for (int child = 0; child < g->GetShape()->GetChildCount(); ++child) {
            b2AABB box;
            g->GetShape()->ComputeAABB(&box, body->GetTransform(), child);
            lowest = std::min(lowest, box.lowerBound.y);
        }
    }
    return lowest;
}

}  // namespace

bool ContactRecorder::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    const Collider2D* ca = ColliderOf(a);
    const Collider2D* cb = ColliderOf(b);
    // A fixture without a collider meets nothing.
    if (!ca || !cb) return false;
    return settings_->LayersCollide(ca->layer_, cb->layer_);
}

void ContactRecorder::BeginContact(b2Contact* contact) {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b) return;
    if (OneWayOf(contact)) {
        oneWayWaiting_.insert(contact);  // reported once it holds
        return;
    }
    Record(contact);
}

void ContactRecorder::PreSolve(b2Contact* contact, const b2Manifold*) {
    b2Fixture* platform = OneWayOf(contact);
    if (!platform) return;
    bool platformIsA = platform == contact->GetFixtureA();
    b2Fixture* other = platformIsA ? contact->GetFixtureB() : contact->GetFixtureA();
    b2AABB top;
    platform->GetShape()->ComputeAABB(&top, platform->GetBody()->GetTransform(),
                                      platformIsA ? contact->GetChildIndexA() : contact->GetChildIndexB());
    float rising = other->GetBody()->GetLinearVelocity().y - platform->GetBody()->GetLinearVelocity().y;
    if (LowestOfCollider(other) < top.upperBound.y - kOneWaySink || rising > kOneWayRise) {
        contact->SetEnabled(false);  // from below, from the side or on the way up: passes through
        return;
    }
    if (oneWayWaiting_.erase(contact) > 0) Record(contact);
}

void ContactRecorder::Record(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    // If two fixtures of a capsule touch one box, the first takes the count from 0 to 1 and queues
    // the entry; the second finds 1 and stops here.
    if (touching_[Key(a, b)]++ > 0) return;  // another fixture pair of these colliders already touches

    Began e;
    e.a = a->SelfRef<Collider2D>();
    e.b = b->SelfRef<Collider2D>();
    e.trigger = fa->IsSensor() || fb->IsSensor();
    // Copied now, because by the time Deliver runs the solver may have changed them.
    e.velocityA = ToVec(fa->GetBody()->GetLinearVelocity());
    e.velocityB = ToVec(fb->GetBody()->GetLinearVelocity());
    // A sensor contact has no manifold, so its entry keeps zero points.
    if (!e.trigger) {
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        e.pointCount = contact->GetManifold()->pointCount;
        e.normal = ToVec(wm.normal);
        for (int i = 0; i < e.pointCount && i < 2; ++i) {
            e.points[static_cast<size_t>(i)] = ToVec(wm.points[i]);
            e.separations[static_cast<size_t>(i)] = wm.separations[i];
        }
    }
    began_.push_back(std::move(e));
}

void ContactRecorder::EndContact(b2Contact* contact) {
    // This comes before the count is touched: a waiting contact never raised it, and lowering it
    // would take away the share of another fixture pair that still touches.
    if (oneWayWaiting_.erase(contact) > 0) return;  // never held, never counted
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b) return;
    auto it = touching_.find(Key(a, b));
    if (it == touching_.end()) return;
    // Dropping the entry at zero keeps the map's size equal to the number of touching pairs.
    if (--it->second <= 0) touching_.erase(it);
}

bool ContactRecorder::StillThere(const Ref<Collider2D>& ref) {
    Collider2D* c = ref.get();
    return c && c->InWorld() && c->isActiveAndEnabled() && !c->gameObject().IsDestroying();
}

void ContactRecorder::Receivers(Collider2D& c, GameObject*& first, GameObject*& second) {
    first = &c.gameObject();
    second = nullptr;
    // The second stays nullptr when the body sits on the collider's own object, so no component is
    // called twice for one contact.
    if (Rigidbody2D* rb = c.attachedRigidbody(); rb && &rb->gameObject() != first) second = &rb->gameObject();
}

void ContactRecorder::Snapshot(GameObject& obj) {
    // Handlers may add or destroy components: call the ones there now, while they live.
    scratch_.clear();
    for (auto& c : obj.Components()) scratch_.push_back(c->SelfRef());
}

// Both Refs are tested again before each hook, since the previous one may have destroyed a
// collider. The hook must not lead back into Notify, because scratch_ is being walked.
void ContactRecorder::Notify(Collider2D& self, const Ref<Collider2D>& selfRef,
                             const Ref<Collider2D>& otherRef, const std::function<void(Component&)>& hook) {
    // Every component of the receiving objects hears it, until a handler ends either side.
    GameObject* objects[2];
    Receivers(self, objects[0], objects[1]);
    for (GameObject* obj : objects) {
        if (!obj || !selfRef || !otherRef) continue;
        Snapshot(*obj);
        for (auto& ref : scratch_) {
            if (!selfRef || !otherRef) break;
            if (Component* comp = ref.get()) hook(*comp);
        }
    }
}

void ContactRecorder::SendTrigger(Collider2D& self, Collider2D& other, const Ref<Collider2D>& selfRef,
                                  const Ref<Collider2D>& otherRef) {
    Notify(self, selfRef, otherRef, [&other](Component& comp) { comp.OnTriggerEnter2D(other); });
}

void ContactRecorder::SendCollision(const Began& e, bool asA) {
    const Ref<Collider2D>& selfRef = asA ? e.a : e.b;
    const Ref<Collider2D>& otherRef = asA ? e.b : e.a;
    if (!selfRef || !otherRef) return;
    Collider2D& self = *selfRef;
    Collider2D& other = *otherRef;
    Collision2D c;
    c.gameObject = &other.gameObject();
    c.collider = &other;
    c.otherRigidbody = other.attachedRigidbody();
    c.thisCollider = &self;
    c.thisRigidbody = self.attachedRigidbody();
    // If A falls at (0, -5) onto a still B, A's side sees (0, 5) and B's side sees (0, -5).
    c.relativeVelocity = asA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
    c.pointCount = e.pointCount;
    // Box2D's normal points from A to B; each side gets it pointing towards itself.
    Vec2 normal = asA ? -e.normal : e.normal;
    for (size_t i = 0; i < static_cast<size_t>(e.pointCount); ++i)
        c.points[i] = {e.points[i], normal, e.separations[i]};

    Notify(self, selfRef, otherRef, [&c](Component& comp) { comp.OnCollisionEnter2D(c); });
}

void ContactRecorder::Deliver() {
    if (began_.empty()) return;
    // Swapping keeps the loop off began_, so anything recorded meanwhile waits for the next call.
    // Handlers must not call Deliver themselves, as delivering_ is in use until the loop ends.
    std::swap(began_, delivering_);
    began_.clear();
    for (const Began& e : delivering_) {
        // Checked once per contact: both sides hear about a contact that was still on when its
        // delivery began, later contacts of a side destroyed or switched off meanwhile are dropped.
        if (!StillThere(e.a) || !StillThere(e.b)) continue;
        if (e.trigger) {
            SendTrigger(*e.a, *e.b, e.a, e.b);
            // The first side's handlers may have destroyed either collider, so the Refs are tested
            // before being dereferenced again. SendCollision makes the same test itself.
            if (e.a && e.b) SendTrigger(*e.b, *e.a, e.b, e.a);
        } else {
            SendCollision(e, true);
            SendCollision(e, false);
        }
    }
    delivering_.clear();
}

}  // namespace engine
