#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/capsule_collider2d.h"
#include "engine/physics/collision2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody2d.h"

namespace engine::physics_test {

/// Writes down every contact its object hears of, and runs the test's handler if it has one.
class ContactLog : public Component {
  public:
    std::vector<std::string> collisions;  // names of the other objects, in order
    std::vector<std::string> triggers;
    std::vector<Collision2D> details;
    std::vector<std::int64_t> triggerFrames;
    std::function<void(const Collision2D&)> onCollision;
    std::function<void(Collider2D&)> onTrigger;

    void OnCollisionEnter2D(const Collision2D& c) override {
        collisions.push_back(c.gameObject->name);
        details.push_back(c);
        if (onCollision) onCollision(c);
    }
    void OnTriggerEnter2D(Collider2D& other) override {
        triggers.push_back(other.gameObject().name);
        triggerFrames.push_back(Time::frameCount());
        if (onTrigger) onTrigger(other);
    }
};

/// An engine with physics, time driven by the test in 0.02 s frames (one physics step each).
class PhysicsTest : public ::testing::Test {
  protected:
    void SetUp() override { physics = &AddPhysicsSystem(engine, settings); }

    /// A static box: an object with a BoxCollider2D and no body.
    GameObject& Block(const std::string& name, Vec2 centre, Vec2 size, int layer = 0) {
        GameObject& o = engine.CreateObject(name);
        o.layer = layer;
        o.transform().SetPosition(Vec3(centre));
        o.AddComponent<BoxCollider2D>().size = size;
        return o;
    }
    /// A dynamic box body.
    Rigidbody2D& Crate(const std::string& name, Vec2 centre, Vec2 size = {0.5f, 0.5f}, int layer = 0) {
        GameObject& o = engine.CreateObject(name);
        o.layer = layer;
        o.transform().SetPosition(Vec3(centre));
        auto& rb = o.AddComponent<Rigidbody2D>();
        o.AddComponent<BoxCollider2D>().size = size;
        return rb;
    }
    /// Runs whole frames of 0.02 s for `seconds`.
    void Run(float seconds) {
        int frames = static_cast<int>(seconds / 0.02f + 0.5f);
        for (int i = 0; i < frames; ++i) engine.Tick(0.02f);
    }
    static Vec2 At(const GameObject& o) { return o.transform().Position().XY(); }

    PhysicsSettings settings;
    Engine engine;
    PhysicsSystem* physics = nullptr;
};

}  // namespace engine::physics_test
