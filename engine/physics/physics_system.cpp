/*
 * Runs the Box2D world for the bodies and colliders that register here, which are held as raw
 * pointers and must unregister before they go. Colliders to be attached wait in a queue that is
 * emptied only while the world is unlocked; a step, a circle query and a body count each flush it
 * first. A fixed step pushes edits into the world, steps it, copies poses back and then has the
 * contact recorder deliver events. The recorder is also the world's contact filter and listener.
 */
#include "engine/physics/physics_system.h"

#include <algorithm>

#include <box2d/box2d.h>

#include <nlohmann/json.hpp>

#include "engine/content/content_loader.h"
#include "engine/core/assets.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/contact_recorder.h"
#include "engine/physics/rigidbody2d.h"

namespace engine {

/// Collects the colliders whose outline overlaps a circle: broad phase by box, then an exact
/// test of each piece (boxes without Box2D's 1 cm skin, so an edge is where the designer put it).
class OverlapQuery : public b2QueryCallback {
  public:
    OverlapQuery(Vec2 point, float radius, LayerMask mask, std::vector<Collider2D*>& out)
        : mask_(mask), out_(out) {
        circle_.m_p.Set(point.x, point.y);
        circle_.m_radius = std::max(radius, 0.0f);
        at_.SetIdentity();
    }

    // Returning true tells Box2D to go on with the next fixture, so a hit does not end the search.
    bool ReportFixture(b2Fixture* fixture) override {
        auto* c = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
        if (!c) return true;
        const GameObject& obj = c->gameObject();
        if (!mask_.Contains(obj.layer) || obj.IsDestroying()) return true;
        // A collider whose earlier pieces missed is not in the list yet, so its remaining pieces
        // still get their test.
        if (std::find(out_.begin(), out_.end(), c) != out_.end()) return true;  // another piece of it
        const b2Shape* shape = fixture->GetShape();
        const b2Transform& xf = fixture->GetBody()->GetTransform();
        bool hit;
        if (shape->GetType() == b2Shape::e_polygon) {
            // The radius is cleared on a copy, because the original shape belongs to a live
            // fixture and its skin is used in collision.
            b2PolygonShape exact = *static_cast<const b2PolygonShape*>(shape);
            exact.m_radius = 0;
            hit = b2TestOverlap(&circle_, 0, &exact, 0, at_, xf);
        } else {
            hit = b2TestOverlap(&circle_, 0, shape, 0, at_, xf);
        }
        if (hit) out_.push_back(c);
        return true;
    }

  private:
    LayerMask mask_;
    std::vector<Collider2D*>& out_;
    b2CircleShape circle_;
    b2Transform at_;
};

PhysicsSystem::PhysicsSystem(const PhysicsSettings& settings)
    : settings_(settings),
      recorder_(std::make_unique<ContactRecorder>(settings_)),
      world_(std::make_unique<b2World>(b2Vec2(settings.gravity.x, settings.gravity.y))) {
    world_->SetContactFilter(recorder_.get());
    world_->SetContactListener(recorder_.get());
}

PhysicsSystem::~PhysicsSystem() {
    // Components that outlive the world forget their bodies; the world frees them all at once.
    for (Collider2D* c : colliders_) c->Orphan();
    // Orphan also clears system_, so a Rigidbody2D destroyed later does not call Leave on a system
    // that is gone.
    for (Rigidbody2D* rb : bodies_) rb->Orphan();
}

PhysicsSystem* PhysicsSystem::Current() {
    return Engine::Exists() ? Engine::Get().GetSystem<PhysicsSystem>() : nullptr;
}

void PhysicsSystem::Register(Rigidbody2D& rb) {
    rb.index_ = bodies_.size();
    bodies_.push_back(&rb);
}

void PhysicsSystem::Unregister(Rigidbody2D& rb) {
    size_t i = rb.index_;
    // A second call for the same body finds another pointer or an index past the end and does
    // nothing. Otherwise the last entry fills the gap and takes over its index: removing entry 1
    // of 4 moves entry 3 to 1. This avoids shifting the list but does not keep its order.
    if (i >= bodies_.size() || bodies_[i] != &rb) return;
    bodies_[i] = bodies_.back();
    bodies_[i]->index_ = i;
    bodies_.pop_back();
}

void PhysicsSystem::Register(Collider2D& c) {
    c.index_ = colliders_.size();
    // Gives queries an order by age, which the position in colliders_ cannot, since Unregister
    // moves entries around. A collider that leaves and joins again gets a new serial and counts as
    // younger.
    c.serial_ = nextSerial_++;
    colliders_.push_back(&c);
}

void PhysicsSystem::Unregister(Collider2D& c) {
    size_t i = c.index_;
    if (i >= colliders_.size() || colliders_[i] != &c) return;
    colliders_[i] = colliders_.back();
    colliders_[i]->index_ = i;
    colliders_.pop_back();
}

void PhysicsSystem::QueueAttach(Collider2D& c) {
    c.pending_ = true;
    pendingAttach_.push_back(c.SelfRef<Collider2D>());
}

void PhysicsSystem::FlushPending() {
    if (pendingAttach_.empty() || world_->IsLocked()) return;
    // The list is moved out first, so a collider queued while Attach runs lands in the emptied
    // member and waits for the next flush instead of growing the vector being walked.
    auto list = std::move(pendingAttach_);
    pendingAttach_.clear();
    for (auto& ref : list)
        if (Collider2D* c = ref.get(); c && c->system_ == this && c->pending_) {
            // Cleared before Attach, so a second entry for the same collider in this list is
            // skipped.
            c->pending_ = false;
            c->Attach(c->FindRigidbody());
        }
}

void PhysicsSystem::AdoptExisting(Engine& engine) {
    // Bodies first, so colliders find them and are built once.
    std::vector<Ref<Component>> colliders;
    engine.ForEachLoadedObject([&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto* rb : o.GetComponents<Rigidbody2D>())
            if (rb->enabled() && !rb->system_) rb->Join(*this);
        for (auto* c : o.GetComponents<Collider2D>())
            if (c->enabled()) colliders.push_back(c->SelfRef());
    });
    for (auto& ref : colliders)
        if (auto* c = static_cast<Collider2D*>(ref.get()); c && !c->system_) c->Join(*this);
    FlushPending();
}

void PhysicsSystem::FixedStep(float dt) {
    // 1. Bring the world up to date with what game code did since the last step.
    FlushPending();
    // These loops compare with size() on every pass, so they stay within bounds if a sync changes
    // the list.
    for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->SyncBeforeStep();
    for (size_t i = 0; i < colliders_.size(); ++i) colliders_[i]->SyncBeforeStep();
    // Mass waits until both syncs are done, because a body's sync can set massDirty_ and ApplyMass
    // works from the shapes attached at that moment.
    for (Rigidbody2D* rb : bodies_)
        if (rb->massDirty_) rb->ApplyMass();
    // 2. Step.
    world_->Step(dt, 8, 3);
    // 3. Poses back to the transforms.
    for (Rigidbody2D* rb : bodies_) rb->WriteBack();
    // 4. Events, with the world unlocked.
    recorder_->Deliver();
}

void PhysicsSystem::OnObjectDestroyed(GameObject& obj) {
    // Components leave in OnDisable; this catches any that never got there.
    for (auto& comp : obj.Components()) {
        if (auto* c = dynamic_cast<Collider2D*>(comp.get()); c && c->system_ == this) c->Leave();
        if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()); rb && rb->system_ == this) rb->Leave();
    }
}

Vec2 PhysicsSystem::Gravity() const {
    b2Vec2 g = world_->GetGravity();
    return {g.x, g.y};
}

void PhysicsSystem::SetGravity(Vec2 g) {
    settings_.gravity = g;
    world_->SetGravity({g.x, g.y});
    // Box2D does not wake sleeping bodies when gravity changes, so without this a resting body
    // would ignore the new value.
    for (Rigidbody2D* rb : bodies_) rb->WakeUp();
}

void PhysicsSystem::IgnoreLayerCollision(int a, int b, bool ignore) {
    settings_.IgnoreLayerCollision(a, b, ignore);
    RefilterAll();
}

void PhysicsSystem::RefilterAll() {
    if (world_->IsLocked()) return;
    for (Collider2D* c : colliders_)
        if (c->InWorld()) c->Refilter();
}

void PhysicsSystem::OverlapCircle(Vec2 point, float radius, LayerMask mask, std::vector<Collider2D*>& out) {
    out.clear();
    FlushPending();
    float r = std::max(radius, 0.0f);
    OverlapQuery query(point, r, mask, out);
    // The box around the circle only narrows the candidates: point (2, 3) with radius 0.5 gives
    // (1.5, 2.5) to (2.5, 3.5). A corner of it can be touched without touching the circle, which
    // is why ReportFixture tests again.
    b2AABB box;
    box.lowerBound.Set(point.x - r, point.y - r);
    box.upperBound.Set(point.x + r, point.y + r);
    world_->QueryAABB(&query, box);
    // The serial breaks ties in z, so the result does not depend on the order in which the broad
    // phase reports fixtures.
    std::sort(out.begin(), out.end(), [](const Collider2D* a, const Collider2D* b) {
        float za = a->transform().Position().z, zb = b->transform().Position().z;
        return za != zb ? za < zb : a->serial_ < b->serial_;
    });
}

// Relies on the order made by OverlapCircle; it does not compare the hits itself.
Collider2D* PhysicsSystem::Best(const std::vector<Collider2D*>& hits) {
    return hits.empty() ? nullptr : hits.front();
}

int PhysicsSystem::BodyCount() {
    FlushPending();
    return world_->GetBodyCount();
}

PhysicsSystem& AddPhysicsSystem(Engine& engine, const PhysicsSettings& settings) {
    auto& system = engine.AddSystem(std::make_unique<PhysicsSystem>(settings));
    system.AdoptExisting(engine);
    return system;
}

PhysicsSystem& AddPhysicsSystem(Engine& engine) {
    PhysicsSettings settings;
    // If the project data is not an object or has no physics section, the default settings are
    // used without an error.
    const nlohmann::json& raw = ProjectSettings::Current().raw;
    if (raw.is_object())
        if (auto it = raw.find("physics"); it != raw.end()) {
            std::string error;
            std::string file = (Assets::ContentRoot() / "project.json").string();
            if (!PhysicsSettings::FromJson(*it, settings, error, file)) {
                engine.SetFatalError(error);
                settings = PhysicsSettings{};
            }
        }
    return AddPhysicsSystem(engine, settings);
}

}  // namespace engine
