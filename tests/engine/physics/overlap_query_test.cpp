// The overlap-circle query of the ground check, the stomp check and the magnet.
#include "physics_fixture.h"

namespace engine::physics_test {
namespace {

class OverlapQuery : public PhysicsTest {
  protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        ground = &Block("Ground", {0, 0}, {2, 1}, 8);  // top edge at y = 0.5, right edge at x = 1
        coin = &Block("Coin", {5, 0}, {0.5f, 0.5f}, 9);
        coin->GetComponent<BoxCollider2D>()->isTrigger = true;
        // Far and Near share x and y and differ only in z, so depth alone can decide between them.
        // The smaller z is in front.
        Block("Far", {10, 0}, {1, 1}, 8).transform().SetPosition({10, 0, 1});
        Block("Near", {10, 0}, {1, 1}, 8).transform().SetPosition({10, 0, -1});
        Run(0.02f);
    }
    // Both objects belong to the engine; these are plain pointers, and one test destroys the
    // ground.
    GameObject* ground = nullptr;
    GameObject* coin = nullptr;
};

TEST_F(OverlapQuery, FindsOneColliderByMaskAndExactDistance) {
    struct Case {
        const char* what;
        Vec2 point;
        float radius;
        LayerMask mask;
        const char* want;  // nullptr: nothing found
    };
    // The corner cases measure true distance from the corner (1, 0.5). From (1.1, 0.6) it is about
    // 0.141, within the radius of 0.2; from (1.15, 0.65) it is about 0.212 and misses, although
    // the circle's bounding square still covers the corner. The two top-edge cases put the
    // circle's lowest point at 0.504 and 0.495.
    const Case cases[] = {
        {"feet on the ground", {0, 0.6f}, 0.2f, LayerMask::Of({8}), "Ground"},
        {"ground is not on the mask", {0, 0.6f}, 0.2f, LayerMask::Of({9}), nullptr},
        {"4 mm above the top edge", {0, 0.704f}, 0.2f, LayerMask::Of({8}), nullptr},
        {"5 mm into the top edge", {0, 0.695f}, 0.2f, LayerMask::Of({8}), "Ground"},
        {"over the corner, in reach", {1.1f, 0.6f}, 0.2f, LayerMask::Of({8}), "Ground"},
        {"over the corner, out of reach", {1.15f, 0.65f}, 0.2f, LayerMask::Of({8}), nullptr},
        {"a trigger is found too", {5.3f, 0}, 0.1f, LayerMask::Of({9}), "Coin"},
        {"mask given as bits", {5.3f, 0}, 0.1f, 1 << 9, "Coin"},
        {"of two, the one in front", {10, 0}, 0.1f, LayerMask::Everything(), "Near"},
        {"nothing there", {20, 20}, 5, LayerMask::Everything(), nullptr},
    };
    for (const Case& c : cases) {
        Collider2D* hit = Physics2D::OverlapCircle(c.point, c.radius, c.mask);
        // A miss becomes the word "nothing", so hits and misses compare as text and a failure
        // prints what was found.
        std::string found = hit ? hit->gameObject().name : "nothing";
        EXPECT_EQ(found, c.want ? c.want : "nothing") << c.what;
    }
}

TEST_F(OverlapQuery, AllHitsComeOnceEachInFrontToBackOrder) {
    GameObject& runner = engine.CreateObject("Runner");
    runner.transform().SetPosition({10, 0, 0});
    runner.layer = 8;
    runner.AddComponent<CapsuleCollider2D>().size = {0.5f, 1};  // three pieces, one collider
    std::vector<std::string> names;
    // The radius of 0.6 encloses the whole capsule, half a unit high each way, so all its pieces
    // are hit; reporting per piece would repeat Runner.
    for (Collider2D* c : Physics2D::OverlapCircleAll({10, 0}, 0.6f, LayerMask::Of({8})))
        names.push_back(c->gameObject().name);
    // Creation order was Far, Near, Runner, so this order can only come from z: -1, 0, 1.
    EXPECT_EQ(names, (std::vector<std::string>{"Near", "Runner", "Far"}));
}

TEST_F(OverlapQuery, AnObjectBeingDestroyedIsNoLongerFound) {
    struct Stomp : Component {
        GameObject* enemy = nullptr;
        Collider2D* before = nullptr;
        Collider2D* after = nullptr;
        void FixedUpdate() override {
            // Does nothing until the test hands over an enemy.
            if (!enemy) return;
            before = Physics2D::OverlapCircle({0, 0.6f}, 0.2f, LayerMask::Of({8}));
            Engine::Get().Destroy(enemy);  // gone at the end of the frame
            after = Physics2D::OverlapCircle({0, 0.6f}, 0.2f, LayerMask::Of({8}));
            // Without this a further step would query again and overwrite the results with those
            // of a ground already destroyed.
            enemy = nullptr;
        }
    };
    auto& stomp = engine.CreateObject("Character").AddComponent<Stomp>();
    stomp.enemy = ground;
    // Fetched before the run, as the ground is gone afterwards. Only the address is compared
    // later.
    Collider2D* enemyCollider = ground->GetComponent<BoxCollider2D>();
    Run(0.02f);
    EXPECT_EQ(stomp.before, enemyCollider);
    EXPECT_EQ(stomp.after, nullptr);
}

TEST_F(OverlapQuery, TheLayerIsReadWhenTheQueryRuns) {
    ground->layer = 9;  // no step in between
    // The pair of queries shows both halves: the old layer no longer matches and the new one does.
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0.6f}, 0.2f, LayerMask::Of({8})), nullptr);
    EXPECT_NE(Physics2D::OverlapCircle({0, 0.6f}, 0.2f, LayerMask::Of({9})), nullptr);
}

}  // namespace
}  // namespace engine::physics_test
