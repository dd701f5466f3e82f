// What progress costs on disk: one preference write (a synced transaction) and one whole save of the
// stage file (temporary file, sync, rename, folder sync). Runs in a fresh folder under the current
// folder, so that it measures the disk the build lives on (a temporary folder may be in memory).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "game/state/file_save_and_load_disk.h"
#include "game/state/my_stage_data.h"

namespace {

namespace fs = std::filesystem;

/// A fresh folder under the current one, removed at the end.
struct BenchFolder {
    fs::path path = fs::current_path() / ("bramble-storage-bench-" + std::to_string(::getpid()));
    BenchFolder() { fs::create_directories(path); }
    ~BenchFolder() { fs::remove_all(path); }
};

void PreferenceWrite(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    BenchFolder folder;
    engine::PreferenceStore store;
    if (!store.Open(folder.path / "preferences.db")) state.SkipWithError("cannot open the store");
    int coins = 0;
    for (auto _ : state) benchmark::DoNotOptimize(store.SetInt("TotalCoins", ++coins));
}
BENCHMARK(PreferenceWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void SaveFileWrite(benchmark::State& state) {
    BenchFolder folder;
    const auto bytes = game::EncodeStageData({game::MyStageData(10), game::MyStageData(10)});
    std::string error;
    for (auto _ : state) {
        if (!game::WriteSaveFile(folder.path / "BrambleDashSaveData.dat", bytes, error))
            state.SkipWithError(error.c_str());
    }
}
BENCHMARK(SaveFileWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
