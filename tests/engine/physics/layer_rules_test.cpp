// Which layers meet: the lanes of the level are layers 13 and 14, a jumping character is on 16.
#include "physics_fixture.h"

namespace engine::physics_test {
namespace {

class LayerRules : public PhysicsTest {
  protected:
    LayerRules() {
        settings.IgnoreLayerCollision(13, 14);
        settings.IgnoreLayerCollision(16, 13);
    }
    // An upper platform at y = 2 and a lower one at y = 0, both 0.2 thick.
    void Platforms(int upperLayer, int lowerLayer) {
        Block("Upper", {0, 2}, {4, 0.2f}, upperLayer);
        Block("Lower", {0, 0}, {4, 0.2f}, lowerLayer);
    }
    static constexpr float kOnUpper = 2.1f + 0.25f, kOnLower = 0.1f + 0.25f;
};

TEST_F(LayerRules, BodyLandsOnThePlatformItsLayerMeets) {
    struct Case {
        int body, upper, lower;
        float restY;
    };
    const Case cases[] = {
        {14, 13, 14, kOnLower},  // lane 2 falls through lane 1
        {13, 13, 14, kOnUpper},
        {16, 13, 14, kOnLower},  // layer 16 is past the 16 bits of Box2D's own filter
        {16, 16, 14, kOnUpper},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("body on " + std::to_string(c.body) + ", platforms " + std::to_string(c.upper) + "/" +
                     std::to_string(c.lower));
        engine.UnloadAll();
        Platforms(c.upper, c.lower);
        Rigidbody2D& body = Crate("Runner", {0, 4}, {0.5f, 0.5f}, c.body);
        Run(2);
        EXPECT_NEAR(body.Position().y, c.restY, 0.03f);
    }
}

TEST_F(LayerRules, ChangingTheObjectLayerRefiltersEvenASleepingBody) {
    Platforms(13, 14);
    Rigidbody2D& body = Crate("Runner", {0, 4}, {0.5f, 0.5f}, 13);
    Run(2);
    ASSERT_NEAR(body.Position().y, kOnUpper, 0.03f);
    ASSERT_FALSE(body.IsAwake());

    body.gameObject().layer = 14;  // as the character does when it lands in the other lane
    Run(2);
    EXPECT_NEAR(body.Position().y, kOnLower, 0.03f);
}

TEST_F(LayerRules, IgnoringLayersAtRunTimeDropsContactsThatExist) {
    Block("Floor", {0, 0}, {4, 0.2f}, 3);
    Rigidbody2D& body = Crate("Crate", {0, 1}, {0.5f, 0.5f}, 3);
    Run(1);
    ASSERT_NEAR(body.Position().y, kOnLower, 0.03f);

    Physics2D::IgnoreLayerCollision(3, 3);
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(3, 3));
    Run(0.5f);
    EXPECT_LT(body.Position().y, -0.5f);
}

}  // namespace
}  // namespace engine::physics_test
