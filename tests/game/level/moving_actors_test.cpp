// Moving platforms, clouds, coin movers and the simple follow camera around a running character.
#include <cmath>

#include "engine/content/content_loader.h"
#include "game/level/camera.h"
#include "game/level/cloud_animation.h"
#include "game/level/destroy_clouds_script.h"
#include "game/level/moving_platform_animation.h"
#include "level_fixture.h"

namespace game::testing {
namespace {

class MovingActorsTest : public LevelTest {
  public:
    /// A rising-and-sinking platform at (x, 3) under the map, with one wheel.
    MovingPlatformAnimation& Platform(float x) {
        engine::GameObject& p = Make("Moving Platform", &map->transform(), {x, 3});
        engine::GameObject& w = Make("Wheel", &p.transform(), {0.5f, -0.3f});
        w.AddComponent<engine::Rigidbody2D>().bodyType = engine::RigidbodyType2D::Kinematic;
        auto& m = p.AddComponent<MovingPlatformAnimation>();
        m.speedOfPlatform = 2;
        m.fromUpToDown = true;
        m.maxHeight = 4;
        m.minHeight = 2.5f;
        m.speed = 90;
        m.wheel = {w.SelfRef()};
        return m;
    }
};

TEST_F(MovingActorsTest, APlatformFarFromTheCharacterNeverStarts) {
    MovingPlatformAnimation& far = Platform(500);
    StartRun();
    Run(3);
    EXPECT_FALSE(far.move);
    EXPECT_FLOAT_EQ(far.transform().LocalPosition().y, 3);
    EXPECT_FLOAT_EQ(far.wheel[0]->GetComponent<engine::Rigidbody2D>()->AngularVelocity(), 0);
}

TEST_F(MovingActorsTest, APlatformRisesSinksOnceAndStopsForGood) {
    MovingPlatformAnimation& p = Platform(8);  // within 12 units of the character from the start
    float top = 0;
    for (int i = 0; i < 180; ++i) {  // 3 s: the level starts, then up 1 unit at 2 units/s, down 1.5
        Run(1.0f / 60);
        top = std::max(top, p.transform().LocalPosition().y);
    }
    EXPECT_TRUE(p.move);
    EXPECT_NEAR(top, 4, 0.05f);
    EXPECT_TRUE(p.stop);
    EXPECT_NEAR(p.transform().LocalPosition().y, 2.5f, 0.05f);
    engine::Vec3 rest = p.transform().Position();
    Run(2);
    EXPECT_EQ(p.transform().Position(), rest) << "stopped for good";
    EXPECT_FALSE(p.heightObtained);
}

TEST_F(MovingActorsTest, ALargeCoinFliesAtTheCharacterAndCoinsAimAboveIt) {
    StartRun();
    script->speed = 0;  // stand still, so the goal stays put
    Run(0.2f);
    engine::Vec3 c = character->transform().Position();
    engine::GameObject& large =
        Box("largeCoin", "largeCoin", kPickupLayer, {c.x + 30, c.y + 3}, {0.3f, 0.3f}, true);
    auto& bob = large.AddComponent<LargeCoinScript>();
    bob.maxHeight = c.y + 4;
    bob.bounceSpeed = 0.5f;
    engine::GameObject& coin = Box("coin", "coin", kPickupLayer, {c.x + 30, c.y + 3}, {0.3f, 0.3f}, true);
    auto& mover = coin.AddComponent<CoinScript>();
    Run(0.3f);
    EXPECT_GT(large.transform().Position().y, c.y + 3) << "bobbing";
    bob.isMagnetActive = mover.isMagnetActive = true;
    bob.coinSpeed = mover.coinSpeed = 0.5f;  // half the way per second: never there in a few frames
    engine::Vec3 largeFrom = large.transform().Position(), coinFrom = coin.transform().Position();
    Run(1);
    // Each closed the same share of the way to its own goal: the large coin to the character's
    // position, the coin to 0.5 above it.
    auto share = [](engine::Vec3 from, engine::Vec3 now, engine::Vec3 goal) {
        return 1 - (goal - now).Length() / (goal - from).Length();
    };
    engine::Vec3 above{c.x, c.y + 0.5f, 0};
    EXPECT_NEAR(share(largeFrom, large.transform().Position(), c),
                share(coinFrom, coin.transform().Position(), above), 0.02f);
    EXPECT_GT(share(largeFrom, large.transform().Position(), c), 0.3f);
    EXPECT_TRUE(bob.doOnce) << "the bobbing paused";
}

TEST_F(MovingActorsTest, ALargeCoinBobsByItsHeightAndABobOfNoLengthLeavesItStill) {
    struct Case {
        const char* what;
        float maxHeight;  // above the placed y; NaN: none given
        float bobHeight;
        float bounceSpeed;
        float wantRise;  // 0: stands still
    };
    const float none = std::nanf("");
    const Case cases[] = {
        {"no values at all (0 is the bottom of the map)", none, 0, 0, 0},
        {"a height but no duration", 1, 0, 0, 0},
        {"a duration but the height it stands at", 0, 0, 0.5f, 0},
        {"a bob height sets the top", none, 0.3f, 0.5f, 0.3f},
        {"a bob height wins over a height given", 2, 0.3f, 0.5f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject& large =
            Box("largeCoin", "largeCoin", kPickupLayer, {30, 6.8f}, {0.3f, 0.3f}, true);
        auto& bob = large.AddComponent<LargeCoinScript>();
        bob.maxHeight = std::isnan(c.maxHeight) ? 0 : 6.8f + c.maxHeight;
        bob.bobHeight = c.bobHeight;
        bob.bounceSpeed = c.bounceSpeed;
        float lo = 6.8f, hi = 6.8f;
        for (int frame = 0; frame < 90; ++frame) {
            engine->Tick(1.0f / 60);
            float y = large.transform().Position().y;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
        EXPECT_NEAR(lo, 6.8f, 1e-4f);
        EXPECT_NEAR(hi, 6.8f + c.wantRise, 0.01f);
        engine->Destroy(&large);
        engine->Tick(1.0f / 60);
    }
}

TEST_F(MovingActorsTest, CloudsComeAtAFixedIntervalDriftAndTheRemoverTakesTheOldest) {
    engine->SetSceneSource(std::make_shared<engine::ContentLoader>());
    auto cloud = std::make_shared<engine::Template>();
    cloud->name = "Cloud";
    cloud->root = {{"name", "Cloud"}, {"tag", "cloud"}, {"position", {6, 0, 0}}};
    auto& clouds = camera->AddComponent<CloudAnimation>();
    clouds.cloudsToInstantiate = {cloud};
    clouds.minDelay = clouds.maxDelay = 0.5f;
    clouds.minY = clouds.maxY = 2;
    engine::GameObject& end = Make("Cloud End", &camera->transform(), {-6, 0});
    clouds.box = end.SelfRef();
    clouds.speed = 4;
    // One cloud every pause plus the frame in which the due cloud is made.
    std::vector<int> madeAt;
    for (int frame = 0; frame < 130; ++frame) {
        size_t before = clouds.clouds.size();
        engine->Tick(1.0f / 60);
        if (clouds.clouds.size() > before) madeAt.push_back(frame);
    }
    ASSERT_EQ(madeAt.size(), 4u);
    for (size_t i = 1; i < madeAt.size(); ++i) EXPECT_EQ(madeAt[i] - madeAt[i - 1], 31) << i;
    // The first drifts at 4 units/s from x 6, from the frame it was made on, and stops at the
    // target's x.
    engine::GameObject& first = *clouds.clouds[0];
    EXPECT_NEAR(first.transform().LocalPosition().x, 6 - 4 * static_cast<float>(130 - madeAt[0]) / 60, 1e-3f);
    clouds.speed = 400;
    engine->Tick(1.0f / 60);
    EXPECT_NEAR(first.transform().LocalPosition().x, -6, 1e-4f);
    EXPECT_NEAR(first.transform().LocalPosition().y, 2, 1e-3f);
    EXPECT_NEAR(first.transform().Position().z, 0, 1e-3f);
    // The remover destroys a cloud and drops the oldest entry; other colliders are ignored.
    engine::GameObject& remover = Box("Remover", "Untagged", 0, {0, 0}, {1, 1}, true);
    auto& destroy = remover.AddComponent<DestroyCloudsScript>();
    engine::GameObject& notCloud = Box("Bird", "coin", 0, {0, 0}, {1, 1}, true);
    destroy.OnTriggerEnter2D(*notCloud.GetComponent<engine::Collider2D>());
    EXPECT_EQ(clouds.clouds.size(), 4u);
    auto& box = first.AddComponent<engine::BoxCollider2D>();
    const auto firstRef = first.SelfRef();
    destroy.OnTriggerEnter2D(box);
    EXPECT_EQ(clouds.clouds.size(), 3u);
    EXPECT_FALSE(firstRef);  // outside a frame the cloud goes at once: `first` must not be read again
}

TEST_F(MovingActorsTest, TheSimpleCameraHalvesTheWayToItsClampedTarget) {
    engine::GameObject& viewer = Make("Viewer", nullptr, {0, 0});
    viewer.transform().SetPosition({0, 0, -10});
    engine::GameObject& target = Make("Target", nullptr, {8, 30});
    auto& cam = viewer.AddComponent<game::camera>();
    cam.target = target.SelfRef();
    cam.xMin = -100;
    cam.xMax = 100;
    cam.yMin = 0;
    cam.yMax = 2;
    engine->Tick(1.0f / 60);
    EXPECT_EQ(viewer.transform().Position(), (engine::Vec3{4, 1, -10}));
    engine->Tick(1.0f / 30);  // the frame's length makes no difference
    EXPECT_EQ(viewer.transform().Position(), (engine::Vec3{6, 1.5f, -10}));
}

}  // namespace
}  // namespace game::testing
