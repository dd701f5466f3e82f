// Cost of one fixed step of the physics with a level's worth of ground: 2,000 separate 1 m
// tiles and 50 runners that the game drives every step, as the character and the monsters are.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/capsule_collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody2d.h"

namespace {

using namespace engine;

constexpr int kTiles = 2000;
constexpr int kRunners = 50;
constexpr float kStartX = 5, kEndX = kTiles - 10;

// One lane of ground tiles on layer 13 and runners on layer 14 spread along it.
struct Level {
    Engine engine;
    PhysicsSystem* physics = nullptr;
    std::vector<Rigidbody2D*> runners;

    Level() {
        Log::SetQuiet(true);
        PhysicsSettings rules;
        rules.IgnoreLayerCollision(14, 14);  // runners pass through each other, as lanes do
        physics = &AddPhysicsSystem(engine, rules);
        for (int i = 0; i < kTiles; ++i) {
            GameObject& tile = engine.CreateObject("Tile" + std::to_string(i));
            tile.layer = 13;
            tile.tag = "platform";
            tile.transform().SetPosition({static_cast<float>(i), 0, 0});
            tile.AddComponent<BoxCollider2D>().size = {1, 1};
        }
        for (int i = 0; i < kRunners; ++i) {
            GameObject& o = engine.CreateObject("Runner" + std::to_string(i));
            o.layer = 14;
            o.transform().SetPosition({kStartX + 39.0f * static_cast<float>(i), 1.1f, 0});
            auto& rb = o.AddComponent<Rigidbody2D>();
            rb.freezeRotation = true;
            o.AddComponent<CapsuleCollider2D>().size = {0.5f, 1};
            runners.push_back(&rb);
        }
        for (int i = 0; i < 50; ++i) Step(false);  // settled on the ground and running
    }

    // What the game does each step for its runners, then the physics step itself.
    void Step(bool characterQueries) {
        before.resize(runners.size());
        for (size_t i = 0; i < runners.size(); ++i) {
            Rigidbody2D* rb = runners[i];
            if (rb->Position().x > kEndX) rb->transform().SetPosition({kStartX, 1.1f, 0});
            rb->SetVelocity({6, rb->Velocity().y});
            before[i] = rb->transform().Position().x;  // the body follows a teleport at the step
        }
        if (characterQueries) {
            // The character's five checks: ground twice, stomp, magnet, lucky blast.
            Vec2 feet = runners[0]->Position() - Vec2{0, 0.5f};
            benchmark::DoNotOptimize(Physics2D::OverlapCircle(feet, 0.1f, LayerMask::Of({13})));
            benchmark::DoNotOptimize(Physics2D::OverlapCircle(feet, 0.1f, LayerMask::Of({13})));
            benchmark::DoNotOptimize(Physics2D::OverlapCircle(feet, 0.1f, LayerMask::Of({8})));
            benchmark::DoNotOptimize(Physics2D::OverlapCircle(runners[0]->Position(), 4, LayerMask::Of({9})));
            benchmark::DoNotOptimize(Physics2D::OverlapCircle(runners[0]->Position(), 3, LayerMask::Of({9})));
        }
        physics->FixedStep(0.02f);
        for (size_t i = 0; i < runners.size(); ++i) travelled += runners[i]->Position().x - before[i];
        ++steps;
    }
    // Mean distance a runner covered per step: 0.12 m at 6 m/s when nothing holds them up.
    double MetresPerStep() const { return travelled / static_cast<double>(steps * kRunners); }

    std::vector<float> before;
    double travelled = 0;
    long steps = 0;
};

void PhysicsStep(benchmark::State& state) {
    Level level;
    bool queries = state.range(0) != 0;
    for (auto _ : state) level.Step(queries);
    state.counters["bodies"] = level.physics->BodyCount();
    state.counters["metresPerStep"] = level.MetresPerStep();  // the runners did run
}
BENCHMARK(PhysicsStep)->Arg(0)->Arg(1)->ArgName("characterQueries")->Unit(benchmark::kMillisecond);

// A whole frame of the engine with one fixed step in it (the runners drive themselves).
class Drive : public Component {
  public:
    Rigidbody2D* rb = nullptr;
    void FixedUpdate() override {
        if (rb->Position().x > kEndX) transform().SetPosition({kStartX, 1.1f, 0});
        rb->SetVelocity({6, rb->Velocity().y});
    }
};

void FrameWithOneStep(benchmark::State& state) {
    Level level;
    for (Rigidbody2D* rb : level.runners) rb->gameObject().AddComponent<Drive>().rb = rb;
    for (auto _ : state) level.engine.Tick(0.02f);
}
BENCHMARK(FrameWithOneStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
