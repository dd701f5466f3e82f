// Frame cost of the engine's loop: an empty scene, and a scene of many idle objects.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"

namespace {

// Does next to no work per update, so ThousandObjectsFrame shows what the loop spends on reaching
// the components.
class Idle : public engine::Component {
  public:
    int updates = 0;
    void Update() override { ++updates; }
};

void EmptySceneFrame(benchmark::State& state) {
    engine::Engine e;
    for (auto _ : state) e.Tick(1.0f / 60);
    // kIsRate divides the count by the measured time: 6000 iterations in 2 s show as 3000.
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(EmptySceneFrame);

void ThousandObjectsFrame(benchmark::State& state) {
    engine::Engine e;
    // The objects are made before the timed loop, so their creation is not counted.
    for (int i = 0; i < 1000; ++i) e.CreateObject("o" + std::to_string(i)).AddComponent<Idle>();
    for (auto _ : state) e.Tick(1.0f / 60);
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ThousandObjectsFrame);

}  // namespace

BENCHMARK_MAIN();
