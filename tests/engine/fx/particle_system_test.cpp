// Particle effects: bursts, stopping, simulation space, scale, seeding and drawing.
#include <gtest/gtest.h>

#include "engine/content/content_loader.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/fx/fx_system.h"
#include "engine/fx/particle_system.h"
#include "engine/render/draw_list.h"

namespace {

using engine::ParticleSystem;

// Gives each test its own engine and draw list. The list is installed as the active one, so a Tick
// both advances the particles and appends what they draw to it.
class ParticleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::AddFxSystem(engine);
        engine::DrawList::SetActive(&list);
        engine::ProjectSettings::Current().sortingLayers = {"Default", "Character_Layer", "Character_Layer1"};
    }
    // The active list is a pointer to a member of this fixture, so it is withdrawn before the
    // fixture is destroyed.
    void TearDown() override { engine::DrawList::SetActive(nullptr); }
    // Advances by whole steps of dt. The small slack keeps rounding in the running sum from adding
    // a step: 0.1 s at 1/60 is six ticks, even if six additions end a hair below 0.1.
    void Run(float seconds, float dt = 1.0f / 60) {
        for (float t = 0; t < seconds - 1e-6f; t += dt) engine.Tick(dt);
    }
    // Sets up an effect with a single burst at time 0 and no steady emission. Each particle lives
    // exactly 0.5 s while the cycle lasts 1 s, so the particles are gone well before the system
    // stops playing. The burst comes out at the next Tick, which leaves the caller free to change
    // more fields first.
    ParticleSystem& OneShot(engine::GameObject& obj, int count) {
        auto& ps = obj.AddComponent<ParticleSystem>();
        ps.looping = false;
        ps.duration = 1;
        ps.rateOverTime = 0;
        ps.startLifetime = {0.5f, 0.5f};
        ps.bursts = {{0, count}};
        return ps;
    }
    engine::Engine engine;
    engine::DrawList list;
};

TEST_F(ParticleTest, OneShotBurstEmitsItsCountThenDiesOutAndStopsPlaying) {
    auto& ps = OneShot(engine.CreateObject("coinGetPS"), 12);
    engine.Tick(1.0f / 60);
    EXPECT_EQ(ps.particleCount(), 12);
    EXPECT_TRUE(ps.isPlaying());
    // With the first tick this makes 28 ticks, about 0.467 s, just short of the 0.5 s lifetime.
    // The six ticks after it reach 0.567 s and pass it.
    Run(0.45f);
    EXPECT_EQ(ps.particleCount(), 12);  // nothing more was emitted
    Run(0.1f);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(ps.isEmitting());  // the cycle lasts its whole duration
    // Brings the total to 64 ticks, about 1.067 s, which is past the one-second cycle.
    Run(0.5f);
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_FALSE(ps.isPlaying());

    ps.Play();  // the next pickup plays it again
    engine.Tick(1.0f / 60);
    EXPECT_EQ(ps.particleCount(), 12);
    // Play restarts the cycle without clearing, so the 12 live particles are joined by 12 new
    // ones.
    ps.Play();  // and again while the first burst still lives
    engine.Tick(1.0f / 60);
    EXPECT_EQ(ps.particleCount(), 24);
}

TEST_F(ParticleTest, StopEndsEmissionButLiveParticlesFinish) {
    auto& ps = engine.CreateObject("powerPS").AddComponent<ParticleSystem>();
    ps.rateOverTime = 60;
    ps.startLifetime = {0.5f, 0.5f};
    Run(1.0f);
    int live = ps.particleCount();
    // In a steady state the live count is rate times lifetime, 60 x 0.5 = 30; the tolerance covers
    // particles born or expiring at the edge of a tick.
    EXPECT_NEAR(live, 30, 2);
    ps.Stop();
    // After Stop the system no longer counts as playing, even though its particles are still
    // alive.
    EXPECT_FALSE(ps.isPlaying());
    engine.Tick(1.0f / 60);
    EXPECT_LE(ps.particleCount(), live);
    EXPECT_GT(ps.particleCount(), 0);
    Run(0.5f);
    EXPECT_EQ(ps.particleCount(), 0);
    ps.Play();
    Run(0.5f);
    EXPECT_GT(ps.particleCount(), 20);
    // With true the particles are removed at once; no Tick runs before the count is read.
    ps.Stop(true);
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleTest, GameTimeEffectFreezesAtTimeScaleZeroUnlessUnscaled) {
    auto& game = OneShot(engine.CreateObject("game"), 5);
    auto& menu = OneShot(engine.CreateObject("menu"), 5);
    menu.useUnscaledTime = true;
    engine.Tick(1.0f / 60);
    engine.clock().timeScale = 0;
    // One second of real time is twice the particles' lifetime. The unscaled effect lives through
    // it, while the other's time stands still.
    Run(1.0f);
    EXPECT_EQ(game.particleCount(), 5);
    EXPECT_EQ(menu.particleCount(), 0);
}

TEST_F(ParticleTest, LocalParticlesMoveWithTheObjectWorldOnesStayBehind) {
    engine::GameObject& a = engine.CreateObject("local");
    engine::GameObject& b = engine.CreateObject("world");
    auto& local = OneShot(a, 1);
    auto& world = OneShot(b, 1);
    world.simulationSpace = engine::SimulationSpace::World;
    // With no speed and no radius the particle stays exactly where it was emitted, so its drawn
    // centre shows nothing but the effect of the simulation space.
    for (ParticleSystem* ps : {&local, &world}) {
        ps->startSpeed = {0, 0};
        ps->radius = 0;
    }
    engine.Tick(1.0f / 60);
    a.transform().SetPosition({10, 0, 0});
    b.transform().SetPosition({10, 0, 0});
    engine.Tick(1.0f / 60);
    // Each Tick appends to the list, so it is emptied to leave just the last frame's items.
    list.Clear();
    engine.Tick(1.0f / 60);
    ASSERT_EQ(list.world.items.size(), 2u);
    // The first four vertices of an item are one particle's quad, and their average is its centre.
    auto centreOf = [&](const engine::DrawList::Item& item) {
        engine::Vec2 sum;
        for (uint32_t i = 0; i < 4; ++i) sum += list.world.vertices[item.firstVertex + i].pos;
        return sum * 0.25f;
    };
    EXPECT_NEAR(centreOf(list.world.items[0]).x, 10, 1e-4f);
    EXPECT_NEAR(centreOf(list.world.items[1]).x, 0, 1e-4f);
}

TEST_F(ParticleTest, DrawnInItsLayerAndScaledWithItsObject) {
    engine::GameObject& obj = engine.CreateObject("fireballPS");
    auto& ps = OneShot(obj, 3);
    ps.startSize = {0.4f, 0.4f};
    ps.sortingLayerName = "Character_Layer1";
    ps.sortingOrder = 7;
    obj.transform().SetLocalScale({2, 2, 2});
    engine.Tick(1.0f / 60);
    list.Clear();
    engine.Tick(1.0f / 60);
    ASSERT_EQ(list.world.items.size(), 1u);
    const auto& item = list.world.items[0];
    EXPECT_EQ(item.layer, 2);
    EXPECT_EQ(item.order, 7);
    // Three particles share one item, with two triangles, or six indices, for each.
    EXPECT_EQ(item.indexCount, 18u);
    const auto& v = list.world.vertices;
    // Vertices 0 and 2 are opposite corners. Size 0.4 at scale 2 gives a side of 0.8, hence a
    // diagonal of 0.8 times the root of 2, about 1.13.
    EXPECT_NEAR((v[item.firstVertex + 2].pos - v[item.firstVertex].pos).Length(), 0.8f * std::sqrt(2.0f),
                1e-4f);

    obj.transform().SetLocalScale({0, 0, 0});
    list.Clear();
    engine.Tick(1.0f / 60);
    EXPECT_TRUE(list.world.items.empty());
    // A zero scale suppresses the drawing but not the simulation: the particles are still there.
    EXPECT_EQ(ps.particleCount(), 3);
}

TEST_F(ParticleTest, SameSeedSameEffect) {
    // Seeds the generator before the system is created and copies the positions out before the
    // object is destroyed. The runs are compared exactly, so both must draw the same random
    // numbers in the same order and take the same number of steps.
    auto positions = [&] {
        engine::Random::InitState(42);
        engine::GameObject& obj = engine.CreateObject("blueSmoke");
        auto& ps = OneShot(obj, 20);
        ps.shape = engine::ParticleShape::Circle;
        ps.startSpeed = {1, 3};
        Run(0.2f);
        std::vector<float> xs;
        for (auto& p : ps.particles()) xs.push_back(p.pos.x);
        engine.Destroy(&obj);
        return xs;
    };
    auto first = positions();
    EXPECT_EQ(first.size(), 20u);
    EXPECT_EQ(first, positions());
}

TEST_F(ParticleTest, DeactivatingTheObjectClearsAndReactivatingPlaysOnAwake) {
    engine::GameObject& obj = engine.CreateObject("environmentPS");
    auto& ps = OneShot(obj, 4);
    engine.Tick(1.0f / 60);
    obj.SetActive(false);
    EXPECT_EQ(ps.particleCount(), 0);
    // No Play call is needed: activation starts the cycle again, and its burst follows at the next
    // Tick.
    obj.SetActive(true);
    engine.Tick(1.0f / 60);
    EXPECT_EQ(ps.particleCount(), 4);
}

}  // namespace
