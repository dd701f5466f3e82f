// One-way platforms: a jump from below passes through and lands on top; a run into the side
// passes; what lands from above is held, and only then is a contact reported.
#include <cmath>

#include "engine/physics/contact_recorder.h"
#include "physics_fixture.h"

namespace engine::physics_test {
namespace {

using OneWayTest = PhysicsTest;

// A capsule runner (three Box2D pieces, as the character) at `at`.
Rigidbody2D& Runner(Engine& engine, Vec2 at, Vec2 velocity) {
    GameObject& o = engine.CreateObject("Runner");
    o.transform().SetPosition(Vec3(at));
    auto& rb = o.AddComponent<Rigidbody2D>();
    rb.freezeRotation = true;
    auto& capsule = o.AddComponent<CapsuleCollider2D>();
    capsule.size = {0.5f, 1.6f};
    capsule.offset = {0, 0.8f};
    capsule.friction = 0;
    rb.SetVelocity(velocity);
    return rb;
}

TEST_F(OneWayTest, AJumpFromBelowPassesThroughAndLandsOnTop) {
    Block("Ground", {0, -0.5f}, {40, 1});
    GameObject& shelf = Block("Shelf", {0, 3}, {6, 0.4f});  // top at 3.2
    shelf.GetComponent<BoxCollider2D>()->oneWay = true;
    auto& shelfLog = shelf.AddComponent<ContactLog>();
    Rigidbody2D& runner = Runner(engine, {0, 0}, {0, 10});
    auto& log = runner.gameObject().AddComponent<ContactLog>();

    float peak = 0;
    for (int i = 0; i < 30; ++i) {  // 0.6 s: up through the shelf
        Run(0.02f);
        peak = std::max(peak, runner.Position().y);
    }
    EXPECT_GT(peak, 3.2f) << "the head did not stop under the shelf";
    EXPECT_TRUE(shelfLog.collisions.empty()) << "passing through reports nothing";
    Run(2);  // falls back onto the shelf and stays there
    EXPECT_NEAR(runner.Position().y, 3.2f, 0.05f);
    EXPECT_NEAR(runner.Velocity().y, 0, 0.05f);
    ASSERT_EQ(log.collisions, (std::vector<std::string>{"Ground", "Shelf"})) << "held once, reported once";
    EXPECT_NEAR(log.details[1].GetContact(0).normal.y, 1, 1e-3f);
}

TEST_F(OneWayTest, AJumpThatOnlyPutsTheHeadThroughFallsBackDownWithTheWholeBody) {
    // A low jump under a shelf: the capsule's upper circle rises above the shelf's top while its
    // feet stay far below. On the way down that circle alone is on top of the shelf, but the body
    // is not: it must drop back to the ground, not hang by its head.
    Block("Ground", {0, -0.5f}, {40, 1});
    GameObject& shelf = Block("Shelf", {0, 2.5f}, {6, 0.4f});  // from 2.3 to 2.7
    shelf.GetComponent<BoxCollider2D>()->oneWay = true;
    auto& shelfLog = shelf.AddComponent<ContactLog>();
    // Rises about 1.7: the upper circle's lowest point (1.1 above the feet) ends near 2.8.
    Rigidbody2D& runner = Runner(engine, {0, 0}, {0, std::sqrt(2 * 9.81f * 1.7f)});
    float peak = 0;
    for (int i = 0; i < 40; ++i) {
        Run(0.02f);
        peak = std::max(peak, runner.Position().y);
    }
    ASSERT_GT(peak + 1.1f, 2.7f - ContactRecorder::kOneWaySink) << "the head came up through the shelf";
    ASSERT_LT(peak, 2.7f - ContactRecorder::kOneWaySink) << "the feet stayed below it";
    Run(1.5f);
    EXPECT_NEAR(runner.Position().y, 0, 0.05f) << "back on the ground";
    EXPECT_TRUE(shelfLog.collisions.empty()) << "the shelf never held it";
}

TEST_F(OneWayTest, RunningIntoItsSidePassesAndASolidOneStops) {
    for (bool oneWay : {true, false}) {
        SCOPED_TRACE(oneWay ? "one-way" : "solid");
        Block("Ground", {0, -0.5f}, {40, 1});
        GameObject& wall = Block("Wall", {4, 1}, {1, 2});
        wall.GetComponent<BoxCollider2D>()->oneWay = oneWay;
        Rigidbody2D& runner = Runner(engine, {0, 0}, {5, 0});
        for (int i = 0; i < 75; ++i) {  // 1.5 s at 5 units/s
            runner.SetVelocity({5, runner.Velocity().y});
            Run(0.02f);
        }
        if (oneWay) {
            EXPECT_GT(runner.Position().x, 6);
        } else {
            EXPECT_LT(runner.Position().x, 3.7f);
        }
        engine.UnloadAll();
    }
}

}  // namespace
}  // namespace engine::physics_test
