// Frames per second of a headless run of an empty scene with all of the game's engine services,
// as `bramble-dash --headless` runs it.
#include <benchmark/benchmark.h>

#include "app/options.h"
#include "app/services.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

void HeadlessEmptySceneFrame(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    app::Options options;
    options.headless = true;
    engine::Engine e;
    app::Services services(e, options);
    long long frame = 0;
    for (auto _ : state) {
        services.BeforeFrame(frame++, false);
        e.Tick(1.0f / 60);
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(HeadlessEmptySceneFrame);

}  // namespace

BENCHMARK_MAIN();
