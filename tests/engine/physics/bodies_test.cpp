// Bodies and their transforms: teleports, sizes, mass and turning, and bodies coming and going.
#include "physics_fixture.h"

namespace engine::physics_test {
namespace {

using Bodies = PhysicsTest;

TEST_F(Bodies, TransformMovedByCodeTeleportsTheBody) {
    Block("Ground", {0, 0}, {40, 0.2f});
    Rigidbody2D& crate = Crate("Crate", {0, 1});
    Run(2);
    // The ground is 0.2 thick around y = 0, so its top is at 0.1. The crate's half height of 0.25
    // puts its resting centre at 0.35.
    ASSERT_NEAR(crate.Position().y, 0.35f, 0.03f);

    crate.transform().SetPosition({6, 4, 0});
    EXPECT_EQ(crate.Position(), Vec2(6, 4));  // where it goes at the next step
    Run(0.02f);
    EXPECT_NEAR(crate.Position().x, 6, 1e-4f);
    // The loose tolerance leaves room for the one step of falling that follows the teleport; x has
    // no such motion and is held tighter.
    EXPECT_NEAR(crate.Position().y, 4, 0.05f);
    Run(2);
    EXPECT_NEAR(At(crate.gameObject()).x, 6, 1e-3f);
    // Landing again shows that the body, at rest before the move, goes on being simulated from its
    // new place.
    EXPECT_NEAR(At(crate.gameObject()).y, 0.35f, 0.03f);

    // A collider without a body moved by code (a shelf slid under a falling crate).
    GameObject& shelf = Block("Shelf", {30, 0}, {2, 0.2f});
    Rigidbody2D& falling = Crate("Falling", {-5, 5});
    shelf.transform().SetPosition({-5, 2, 0});
    Run(2);
    // The shelf's top is at 2.1 and the crate adds 0.25. Had the shelf's body stayed at x = 30,
    // the crate would have dropped to the ground and rested at 0.35.
    EXPECT_NEAR(falling.Position().y, 2.35f, 0.03f);
}

TEST_F(Bodies, MovingBodyPoseIsWrittenToItsTransform) {
    GameObject& parent = engine.CreateObject("Level");
    parent.transform().SetPosition({10, 0, 0});
    GameObject& ball = engine.CreateObject("Ball", &parent.transform());
    ball.transform().SetLocalPosition({0, 0, 2});
    auto& rb = ball.AddComponent<Rigidbody2D>();
    // With neither gravity nor angular drag, the velocities set below stay constant and the pose
    // after one second can be worked out by hand.
    rb.gravityScale = 0;
    rb.angularDrag = 0;
    ball.AddComponent<BoxCollider2D>();
    rb.SetVelocity({1, 0});
    rb.SetAngularVelocity(90);
    Run(1);
    // The body moves in world space: 1 m/s for 1 s from the parent's x = 10 gives 11. Written back
    // under that parent, this must come out as a local x of 1, not 11.
    EXPECT_NEAR(ball.transform().Position().x, 11, 1e-3f);
    EXPECT_NEAR(ball.transform().LocalPosition().x, 1, 1e-3f);
    EXPECT_EQ(ball.transform().Position().z, 2);  // depth is kept
    EXPECT_NEAR(ball.transform().Rotation(), 90, 0.5f);
}

// Static colliders deep in a level's tree, as a map's boxes are: moving an ancestor, or moving a
// box to another parent, reaches its body at the next step, among boxes that did not move.
TEST_F(Bodies, StaticCollidersFollowAMovedAncestorOrANewParent) {
    GameObject& maps = engine.CreateObject("Level Maps");
    GameObject& map = engine.CreateObject("Map", &maps.transform());
    GameObject& layer = engine.CreateObject("Ground", &map.transform());
    GameObject& other = engine.CreateObject("Other Map", &maps.transform());
    other.transform().SetPosition({0, 20, 0});
    std::vector<BoxCollider2D*> boxes;
    for (int i = 0; i < 4; ++i) {
        GameObject& box = engine.CreateObject("Box", &layer.transform());
        // The boxes stand at x = 0, 3, 6 and 9, so a small circle at one centre can find only that
        // box.
        box.transform().SetLocalPosition({static_cast<float>(3 * i), 0, 0});
        boxes.push_back(&box.AddComponent<BoxCollider2D>());
    }
    Run(0.02f);
    ASSERT_EQ(Physics2D::OverlapCircle({3, 0}, 0.1f), boxes[1]);

    map.transform().SetPosition({0, 5, 0});
    Run(0.02f);
    // The old place must be empty as well, or a body left behind would go unnoticed.
    EXPECT_EQ(Physics2D::OverlapCircle({3, 0}, 0.1f), nullptr);
    EXPECT_EQ(Physics2D::OverlapCircle({3, 5}, 0.1f), boxes[1]);
    EXPECT_EQ(Physics2D::OverlapCircle({9, 5}, 0.1f), boxes[3]);

    // The local place (6, 0) is now read under a parent at y = 20, so the box jumps from (6, 5) to
    // (6, 20).
    boxes[2]->transform().SetParent(&other.transform(), false);  // keeps its local place
    Run(0.02f);
    EXPECT_EQ(Physics2D::OverlapCircle({6, 5}, 0.1f), nullptr);
    EXPECT_EQ(Physics2D::OverlapCircle({6, 20}, 0.1f), boxes[2]);
    EXPECT_EQ(Physics2D::OverlapCircle({0, 5}, 0.1f), boxes[0]);
}

// A runner on separate 1 m ground tiles must never catch on a seam.
TEST_F(Bodies, CapsuleRidesOverTileSeams) {
    // The tiles touch edge to edge, with their tops at 0.5, and reach x = 59.5. The runner covers
    // about 48 m in 8 s from x = 0.5, so it does not run off the end.
    for (int i = 0; i < 60; ++i) Block("Tile" + std::to_string(i), {static_cast<float>(i), 0}, {1, 1});
    GameObject& runner = engine.CreateObject("Runner");
    runner.transform().SetPosition({0.5f, 1.1f, 0});
    struct Run6 : Component {
        Rigidbody2D* rb = nullptr;
        float lastX = 0, slowest = 1e9f;
        int steps = 0;
        void FixedUpdate() override {
            float x = rb->Position().x;
            // The first 50 steps, one second, are left out: the runner starts at rest and drops
            // 0.1 m onto the tiles, and lastX does not yet hold a real position.
            if (++steps > 50) slowest = std::min(slowest, x - lastX);
            lastX = x;
            // The speed is renewed on each step, so a snag would cost one short step and hardly
            // show in the final x. That is why the slowest step is recorded. The vertical speed is
            // passed through to leave falling and ground contact to the physics.
            rb->SetVelocity({6, rb->Velocity().y});
        }
    };
    auto& rb = runner.AddComponent<Rigidbody2D>();
    rb.freezeRotation = true;
    runner.AddComponent<CapsuleCollider2D>().size = {0.5f, 1};
    auto& drive = runner.AddComponent<Run6>();
    // Must be set before the first frame, since FixedUpdate uses the pointer unchecked.
    drive.rb = &rb;
    Run(8);
    EXPECT_GT(rb.Position().x, 45);
    EXPECT_GT(drive.slowest, 0.1f);  // 0.12 m per step at 6 m/s
    EXPECT_NEAR(rb.Position().y, 1.0f, 0.03f);
}

TEST_F(Bodies, MassIsTheFieldWhateverTheSize) {
    struct Case {
        Vec2 size;
        float mass;
        float speed;
    };
    // Speed is impulse over mass: 2 / 4 = 0.5 for both the 1 m and the 3 m box, and 2 / 1 = 2 for
    // the small one. A mass derived from area would tell the first two apart.
    const Case cases[] = {{{1, 1}, 4, 0.5f}, {{3, 3}, 4, 0.5f}, {{0.2f, 0.2f}, 1, 2}};
    for (const Case& c : cases) {
        Rigidbody2D& rb = Crate("Crate", {0, 0}, c.size);
        rb.gravityScale = 0;
        rb.mass = c.mass;
        rb.AddForce({2, 0}, ForceMode2D::Impulse);
        // Read before any step: the impulse acts at once and already uses the mass written just
        // above.
        EXPECT_NEAR(rb.Velocity().x, c.speed, 1e-4f) << c.size.x << " m, " << c.mass << " kg";
        Run(0.5f);
        EXPECT_NEAR(rb.Position().x, c.speed * 0.5f, 1e-3f);
        // Each case starts at the origin, so the previous crate has to go first or the two would
        // overlap.
        engine.UnloadAll();
    }
}

TEST_F(Bodies, TorqueImpulseTurnsTheBodyUnlessRotationIsFrozen) {
    for (bool frozen : {false, true}) {
        Rigidbody2D& wheel = Crate("Wheel", {0, 0}, {1, 1});
        wheel.gravityScale = 0;
        wheel.angularDrag = 0;
        wheel.freezeRotation = frozen;
        Run(0.02f);
        wheel.AddTorque(0.5f, ForceMode2D::Impulse);
        Run(0.5f);
        if (frozen) {
            EXPECT_EQ(wheel.AngularVelocity(), 0);
            EXPECT_EQ(wheel.transform().Rotation(), 0);
        } else {
            // Impulse over inertia: 0.5 / (1 kg x 1 m^2 / 6) = 3 rad/s.
            EXPECT_NEAR(wheel.AngularVelocity(), 3 / kDegToRad, 0.5f);
            // 3 rad/s for 0.5 s is 1.5 rad, about 86 degrees.
            EXPECT_NEAR(wheel.transform().Rotation(), 1.5f / kDegToRad, 1);
        }
        engine.UnloadAll();
    }
}

TEST_F(Bodies, BodiesFollowTheirComponentsAndObjects) {
    Block("Ground", {0, -5}, {10, 0.2f});
    GameObject& box = Block("Box", {0, 0}, {1, 1});
    auto& collider = *box.GetComponent<BoxCollider2D>();
    // A collider without a Rigidbody2D counts as a body too: the ground and the box make two.
    EXPECT_EQ(physics->BodyCount(), 2);

    // A body added later takes the collider over: it falls.
    auto& rb = box.AddComponent<Rigidbody2D>();
    Run(0.5f);
    EXPECT_EQ(collider.attachedRigidbody(), &rb);
    // Still two: the box's own static body gave way to the Rigidbody2D's instead of staying beside
    // it.
    EXPECT_EQ(physics->BodyCount(), 2);
    EXPECT_LT(At(box).y, -0.5f);

    // Removing the body leaves the collider standing where it is.
    engine.Destroy(&rb);
    Vec2 at = At(box);
    Run(0.5f);
    EXPECT_EQ(collider.attachedRigidbody(), nullptr);
    EXPECT_EQ(physics->BodyCount(), 2);
    EXPECT_EQ(At(box), at);

    box.SetActive(false);
    // No frame runs from here to the end, so switching off, switching on and destroying must each
    // reach the world immediately.
    EXPECT_EQ(physics->BodyCount(), 1);
    EXPECT_EQ(Physics2D::OverlapCircle(at, 0.1f), nullptr);
    box.SetActive(true);
    EXPECT_EQ(Physics2D::OverlapCircle(at, 0.1f), &collider);
    collider.SetEnabled(false);
    EXPECT_EQ(physics->BodyCount(), 1);
    collider.SetEnabled(true);
    engine.Destroy(&box);
    EXPECT_EQ(physics->BodyCount(), 1);
}

TEST_F(Bodies, BoundsFollowTransformScaleRotationAndOffset) {
    struct Case {
        const char* what;
        Vec3 position, scale;
        float rotation;
        bool capsule, horizontal;
        Vec2 size, offset;
        // Lower left corner and size, not centre and size.
        Bounds2D want;
    };
    // In the turned case the scale makes the size (2, 2) and the offset (1, 0); turning by 90
    // degrees makes that offset (0, 1). The centre is then (3, 5) and the lower corner (2, 4).
    // Mirroring moves the offset to -1 but must leave the size positive.
    const Case cases[] = {
        {"box", {0, 0}, {1, 1, 1}, 0, false, false, {2, 1}, {}, {{-1, -0.5f}, {2, 1}}},
        {"scaled, turned, offset box",
         {3, 4},
         {2, 1, 1},
         90,
         false,
         false,
         {1, 2},
         {0.5f, 0},
         {{2, 4}, {2, 2}}},
        {"capsule", {1, 1}, {1, 1, 1}, 0, true, false, {0.5f, 2}, {}, {{0.75f, 0}, {0.5f, 2}}},
        {"lying capsule", {1, 1}, {1, 1, 1}, 0, true, true, {2, 0.5f}, {}, {{0, 0.75f}, {2, 0.5f}}},
        {"mirrored box", {0, 0}, {-1, 1, 1}, 0, false, false, {1, 1}, {1, 0}, {{-1.5f, -0.5f}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& o = engine.CreateObject(c.what);
        o.transform().SetPosition(c.position);
        o.transform().SetLocalScale(c.scale);
        o.transform().SetRotation(c.rotation);
        Collider2D* col;
        if (c.capsule) {
            auto& cap = o.AddComponent<CapsuleCollider2D>();
            cap.size = c.size;
            cap.direction = c.horizontal ? CapsuleDirection2D::Horizontal : CapsuleDirection2D::Vertical;
            col = &cap;
        } else {
            auto& box = o.AddComponent<BoxCollider2D>();
            box.size = c.size;
            col = &box;
        }
        col->offset = c.offset;
        // No step has run since the fields were written, so the bounds have to come from the
        // present transform and fields.
        Bounds2D b = col->bounds();
        EXPECT_NEAR(b.min.x, c.want.min.x, 1e-4f);
        EXPECT_NEAR(b.min.y, c.want.min.y, 1e-4f);
        EXPECT_NEAR(b.size.x, c.want.size.x, 1e-4f);
        EXPECT_NEAR(b.size.y, c.want.size.y, 1e-4f);
    }
}

// The wall rebound shrinks the character's capsule and restores it; the world must follow.
TEST_F(Bodies, ResizedColliderIsResizedInTheWorld) {
    GameObject& o = engine.CreateObject("Character");
    auto& capsule = o.AddComponent<CapsuleCollider2D>();
    capsule.size = {0.5f, 2};
    Run(0.02f);
    // The probe sits just below the capsule's top at y = 1. At half the height the top is at 0.5
    // and the probe misses; an offset of 0.5 lifts it back to 1.
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0.9f}, 0.05f), &capsule);
    capsule.SetSize({0.5f, 1});
    // SetSize and SetOffset show in queries without a step, unlike the plain write further down.
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0.9f}, 0.05f), nullptr);
    capsule.SetOffset({0, 0.5f});
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0.9f}, 0.05f), &capsule);
    capsule.offset = {};  // a plain field write is applied by the next step
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0.9f}, 0.05f), &capsule);
    Run(0.02f);
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0.9f}, 0.05f), nullptr);
}

// Uses a bare Engine because the fixture's SetUp would add the physics system before any object
// exists.
TEST(PhysicsStart, SystemAddedLaterTakesInWhatExists) {
    Engine engine;
    GameObject& ground = engine.CreateObject("Ground");
    ground.AddComponent<BoxCollider2D>().size = {4, 0.2f};
    GameObject& crate = engine.CreateObject("Crate");
    crate.transform().SetPosition({0, 2, 0});
    auto& rb = crate.AddComponent<Rigidbody2D>();
    crate.AddComponent<BoxCollider2D>().size = {0.5f, 0.5f};
    for (int i = 0; i < 10; ++i) engine.Tick(0.02f);
    EXPECT_EQ(rb.Position().y, 2);  // no physics yet

    PhysicsSystem& physics = AddPhysicsSystem(engine, PhysicsSettings{});
    // Both objects are taken in while the system is being added, before the next tick.
    EXPECT_EQ(physics.BodyCount(), 2);
    for (int i = 0; i < 100; ++i) engine.Tick(0.02f);
    EXPECT_NEAR(rb.Position().y, 0.35f, 0.03f);
}

}  // namespace
}  // namespace engine::physics_test
