// Contact and trigger events: what each side hears, how often, and what handlers may do.
#include "physics_fixture.h"

namespace engine::physics_test {
namespace {

using ContactEvents = PhysicsTest;

// A runner with a capsule (three Box2D pieces) that glides without gravity.
Rigidbody2D& Glider(Engine& engine, Vec2 at, Vec2 velocity) {
    GameObject& o = engine.CreateObject("Runner");
    o.transform().SetPosition(Vec3(at));
    auto& rb = o.AddComponent<Rigidbody2D>();
    rb.gravityScale = 0;
    rb.freezeRotation = true;
    o.AddComponent<CapsuleCollider2D>().size = {0.5f, 1};
    rb.SetVelocity(velocity);
    return rb;
}

TEST_F(ContactEvents, SolidContactTellsEachSideAboutTheOtherOnce) {
    GameObject& ground = Block("Ground", {0, 0}, {10, 0.2f});
    auto& groundLog = ground.AddComponent<ContactLog>();
    Rigidbody2D& crate = Crate("Crate", {0, 2.6f}, {1, 1});
    auto& crateLog = crate.gameObject().AddComponent<ContactLog>();
    Run(3);  // lands after about 0.7 s, then rests

    ASSERT_EQ(crateLog.collisions, std::vector<std::string>{"Ground"});
    ASSERT_EQ(groundLog.collisions, std::vector<std::string>{"Crate"});
    const Collision2D& c = crateLog.details[0];
    EXPECT_EQ(c.collider, ground.GetComponent<BoxCollider2D>());
    EXPECT_EQ(c.otherRigidbody, nullptr);
    EXPECT_EQ(c.thisRigidbody, &crate);
    EXPECT_EQ(c.thisCollider, crate.gameObject().GetComponent<BoxCollider2D>());
    ASSERT_EQ(c.contactCount(), 2);
    for (const ContactPoint2D& p : c.contacts()) {
        EXPECT_NEAR(p.point.y, 0.1f, 0.05f);
        EXPECT_GT(p.point.x, -0.55f);
        EXPECT_LT(p.point.x, 0.55f);
        EXPECT_NEAR(p.normal.y, 1, 1e-4f);  // from the ground towards the crate
    }
    EXPECT_GT(c.relativeVelocity.y, 5);  // fell about 2 m: the ground comes up at it

    const Collision2D& g = groundLog.details[0];
    EXPECT_EQ(g.gameObject, &crate.gameObject());
    EXPECT_EQ(g.otherRigidbody, &crate);
    EXPECT_EQ(g.thisRigidbody, nullptr);
    EXPECT_NEAR(g.GetContact(0).normal.y, -1, 1e-4f);
    EXPECT_LT(g.relativeVelocity.y, -5);
}

TEST_F(ContactEvents, TriggerIsEnteredOncePerEntry) {
    GameObject& gate = Block("Gate", {5, 0}, {3, 3});
    gate.GetComponent<BoxCollider2D>()->isTrigger = true;
    auto& gateLog = gate.AddComponent<ContactLog>();
    Rigidbody2D& runner = Glider(engine, {0, 0}, {3, 0});
    auto& runnerLog = runner.gameObject().AddComponent<ContactLog>();

    Run(1.5f);  // inside from about 1.08 s
    EXPECT_EQ(runnerLog.triggers, std::vector<std::string>{"Gate"});
    EXPECT_EQ(gateLog.triggers, std::vector<std::string>{"Runner"});
    // Growing inside the trigger (the big potion) is no new entry.
    runner.transform().SetLocalScale({1.5f, 1.5f, 1});
    Run(0.3f);
    EXPECT_EQ(runnerLog.triggers.size(), 1u);
    Run(1);  // out the far side at about 2.3 s
    ASSERT_GT(runner.Position().x, 7);
    EXPECT_EQ(runnerLog.triggers.size(), 1u);

    runner.SetVelocity({-3, 0});
    Run(1);
    EXPECT_EQ(runnerLog.triggers, (std::vector<std::string>{"Gate", "Gate"}));
    EXPECT_EQ(gateLog.triggers.size(), 2u);
    EXPECT_TRUE(runnerLog.collisions.empty());
}

TEST_F(ContactEvents, ColliderOnAChildRidesTheBodyAndTellsBothObjects) {
    GameObject& ground = Block("Ground", {0, 0}, {10, 0.2f});
    auto& groundLog = ground.AddComponent<ContactLog>();
    GameObject& cart = engine.CreateObject("Cart");
    cart.transform().SetPosition({0, 3, 0});
    auto& rb = cart.AddComponent<Rigidbody2D>();
    auto& cartLog = cart.AddComponent<ContactLog>();
    GameObject& bumper = engine.CreateObject("Bumper", &cart.transform());
    bumper.transform().SetLocalPosition({1, 0, 0});
    bumper.AddComponent<BoxCollider2D>().size = {1, 1};
    auto& bumperLog = bumper.AddComponent<ContactLog>();
    Run(2);

    EXPECT_EQ(cartLog.collisions, std::vector<std::string>{"Ground"});
    EXPECT_EQ(bumperLog.collisions, std::vector<std::string>{"Ground"});
    EXPECT_EQ(groundLog.collisions, std::vector<std::string>{"Bumper"});
    ASSERT_EQ(groundLog.details.size(), 1u);
    EXPECT_EQ(groundLog.details[0].otherRigidbody, &rb);
    EXPECT_EQ(bumper.GetComponent<BoxCollider2D>()->attachedRigidbody(), &rb);
    EXPECT_NEAR(At(bumper).y, 0.6f, 0.03f);
    EXPECT_NEAR(At(bumper).x - At(cart).x, 1, 1e-4f);
}

// A trapdoor that drops whatever lands on it, and closes again once it is through.
TEST_F(ContactEvents, HandlersSwitchTriggerModeBothWays) {
    Block("Floor", {0, 0}, {10, 0.2f});
    GameObject& trapdoor = Block("Trapdoor", {0, 3}, {10, 0.2f});
    auto& door = *trapdoor.GetComponent<BoxCollider2D>();
    Rigidbody2D& crate = Crate("Crate", {0, 5});
    auto& log = crate.gameObject().AddComponent<ContactLog>();
    bool dropped = false;
    log.onCollision = [&](const Collision2D& c) {
        if (c.gameObject->name == "Trapdoor" && !dropped) {
            dropped = true;
            door.SetTrigger(true);
        } else if (c.gameObject->name == "Floor") {
            door.SetTrigger(false);
        }
    };
    Run(3);
    EXPECT_NEAR(crate.Position().y, 0.35f, 0.03f);
    EXPECT_FALSE(door.isTrigger);
    // It was on the door when the door opened: that counts as entering the trigger.
    EXPECT_EQ(log.triggers, std::vector<std::string>{"Trapdoor"});

    crate.transform().SetPosition({0, 5, 0});
    Run(2);
    EXPECT_NEAR(crate.Position().y, 3.35f, 0.03f);
    EXPECT_EQ(log.collisions, (std::vector<std::string>{"Trapdoor", "Floor", "Trapdoor"}));
}

// The border freezes the character; the enemy kill also removes its body.
TEST_F(ContactEvents, HandlersChangeBodyTypeAndRemoveTheBody) {
    Block("Border", {0, 0}, {4, 0.2f});
    Rigidbody2D& frozen = Crate("Frozen", {0, 2});
    frozen.gameObject().AddComponent<ContactLog>().onCollision = [&](const Collision2D&) {
        frozen.SetVelocity({0, frozen.Velocity().y});
        frozen.SetBodyType(RigidbodyType2D::Static);
    };
    GameObject& finish = Block("Finish", {10, 1}, {2, 1});
    finish.GetComponent<BoxCollider2D>()->isTrigger = true;
    Rigidbody2D& removed = Crate("Removed", {10, 3});
    removed.gameObject().AddComponent<ContactLog>().onTrigger = [&](Collider2D&) {
        removed.SetBodyType(RigidbodyType2D::Static);
        engine.Destroy(&removed);
    };
    GameObject& removedObj = removed.gameObject();
    Run(1);
    Vec2 frozenAt = frozen.Position(), removedAt = At(removedObj);
    int bodies = physics->BodyCount();
    Run(1);

    EXPECT_EQ(frozen.bodyType, RigidbodyType2D::Static);
    EXPECT_EQ(frozen.Velocity(), Vec2(0, 0));
    EXPECT_EQ(frozen.Position(), frozenAt);
    EXPECT_EQ(removedObj.GetComponent<Rigidbody2D>(), nullptr);
    EXPECT_EQ(removedObj.GetComponent<BoxCollider2D>()->attachedRigidbody(), nullptr);
    EXPECT_EQ(At(removedObj), removedAt);
    EXPECT_LT(removedAt.y, 1.5f + 0.25f);     // it did reach the trigger
    EXPECT_EQ(physics->BodyCount(), bodies);  // its collider stands alone now
}

// Two runners reach one coin in the same step; the first to take it destroys it.
TEST_F(ContactEvents, AHandlerThatDestroysTheOtherObjectStopsItsLaterEvents) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "coin destroyed by the first taker" : "coin left in place");
        engine.UnloadAll();
        GameObject& coin = Block("Coin", {0, 0}, {1, 1});
        coin.tag = "coin";
        coin.GetComponent<BoxCollider2D>()->isTrigger = true;
        int coinHeard = 0;  // kept out here: the coin's own log goes with the coin
        coin.AddComponent<ContactLog>().onTrigger = [&](Collider2D&) { ++coinHeard; };
        Ref<GameObject> coinRef = coin.SelfRef();
        std::vector<std::int64_t> takenIn;
        for (float side : {-1.0f, 1.0f}) {
            Rigidbody2D& runner = Glider(engine, {3 * side, 0}, {-3 * side, 0});
            runner.gameObject().AddComponent<ContactLog>().onTrigger = [&, destroy](Collider2D& other) {
                if (!other.gameObject().CompareTag("coin")) return;
                takenIn.push_back(Time::frameCount());
                if (destroy) engine.Destroy(&other.gameObject());
            };
        }
        Run(2);
        if (!destroy) {
            ASSERT_EQ(takenIn.size(), 2u);
            EXPECT_EQ(takenIn[0], takenIn[1]);  // both entered in one step
            EXPECT_EQ(coinHeard, 2);
        } else {
            EXPECT_EQ(takenIn.size(), 1u);
            EXPECT_EQ(coinHeard, 1);
            EXPECT_FALSE(coinRef);
        }
    }
}

}  // namespace
}  // namespace engine::physics_test
