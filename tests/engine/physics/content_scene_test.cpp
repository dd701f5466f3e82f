// A scene file with physics, loaded as the game loads its levels.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/content/content_loader.h"
#include "engine/core/registry.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/capsule_collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/register_physics.h"
#include "engine/physics/rigidbody2d.h"

namespace engine {
namespace {

// The character's ground check in small: an overlap circle at its feet against a mask from content.
class GroundCheck : public Component {
  public:
    // Filled from the scene through the field registered below, so the mask can name layers that
    // the project settings define.
    LayerMask WhatIsGround;
    // Result of the latest fixed step. It becomes null again as soon as a step finds nothing, so
    // the test reads the state after its last tick.
    Collider2D* ground = nullptr;
    void FixedUpdate() override {
        // The object needs a child called Feet, as the result of Find is used unchecked.
        ground = Physics2D::OverlapCircle(transform().Find("Feet")->Position().XY(), 0.05f, WhatIsGround);
    }
};

BRAMBLE_COMPONENT(GroundCheck) {
    r.Field("WhatIsGround", &GroundCheck::WhatIsGround);
}

TEST(PhysicsScene, LanesFromContentKeepTheRunnerOnItsOwnLane) {
    const auto content = std::filesystem::path(BRAMBLE_TEST_DIR) / "fixtures/content";
    ProjectSettings saved = ProjectSettings::Current();
    RegisterPhysicsComponents();
    BRAMBLE_REGISTER(GroundCheck);
    Assets::SetContentRoot(content);
    std::string error;
    // Loaded before the physics system is added and the scene is read, because both draw on these
    // settings.
    ASSERT_TRUE(ProjectSettings::Load(content / "project.json", error)) << error;
    std::vector<std::string> list;
    ASSERT_TRUE(ReadSceneList(content / "scenes.json", list, error)) << error;
    {
        Engine engine;
        engine.SetSceneList(list);
        engine.SetSceneSource(std::make_shared<ContentLoader>());
        AddPhysicsSystem(engine);
        ASSERT_TRUE(engine.LoadScene("Lanes"));
        ASSERT_TRUE(engine.FatalError().empty()) << engine.FatalError();
        // 100 ticks of 0.02 s make 2 s, time to fall past the first lane and settle.
        for (int i = 0; i < 100; ++i) engine.Tick(0.02f);

        GameObject* runner = engine.Find("Runner");
        ASSERT_NE(runner, nullptr);
        auto* rb = runner->GetComponent<Rigidbody2D>();
        EXPECT_EQ(rb->mass, 2);
        EXPECT_NEAR(rb->Position().y, 0.1f + 0.5f, 0.03f);  // through the first lane onto its own
        Collider2D* ground = runner->GetComponent<GroundCheck>()->ground;
        ASSERT_NE(ground, nullptr);
        // The query must agree with the collision rules: the collider at the feet is the one that
        // holds the body up.
        EXPECT_EQ(ground->gameObject().name, "Lower");

        GameObject* post = engine.Find("Post");
        EXPECT_EQ(post->GetComponent<Rigidbody2D>()->bodyType, RigidbodyType2D::Static);
        // After 2 s of gravity the height is still exactly 3, which only a body that does not fall
        // can show.
        EXPECT_EQ(post->transform().Position(), (Vec3{2, 3, 0}));
        EXPECT_TRUE(post->GetComponent<BoxCollider2D>()->isTrigger);
    }
    // Put back after the block has destroyed the engine, which thus sees the loaded settings for
    // its whole life.
    ProjectSettings::Current() = saved;
}

}  // namespace
}  // namespace engine
