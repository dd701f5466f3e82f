// Drawing the tile layers of level 1-1: one object per tile against chunks of tiles, for the
// submissions to the frame's draw list alone and for a whole drawn headless frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/content/content_loader.h"
#include "engine/content/tiled_map.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/register_physics.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/register_render.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"

namespace {

namespace fs = std::filesystem;

// Loads the level's tile layers into a headless engine of its own and lets the camera pan over
// them. Both benchmarks build their Level before the timed loop, so loading and conversion stay
// out of the results. The two pointers refer to objects held by the engine member.
struct Level {
    engine::Engine engine;
    engine::Renderer* renderer = nullptr;
    engine::Camera* camera = nullptr;

    explicit Level(engine::TiledMap::Layout layout) {
        engine::Log::SetQuiet(true);
        fs::path content = fs::path(BRAMBLE_SOURCE_DIR) / "content";
        std::string error;
        engine::ProjectSettings::Load(content / "project.json", error);
        engine::Assets::SetContentRoot(content);
        engine::RegisterRenderComponents();
        engine::RegisterPhysicsComponents();
        engine::AddPhysicsSystem(engine);
        renderer = &engine::AddRenderSystem(engine, {.headless = true, .drawEveryFrame = true});
        engine.SetSceneSource(std::make_shared<engine::ContentLoader>());
        engine::GameObject& cam = engine.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        camera = &cam.AddComponent<engine::Camera>();
        camera->SetAspect(1700.0f / 960.0f);
        nlohmann::json map =
            engine::TiledMap::Convert(content / "maps/stage1-level1.json", "1-1", layout).description;
        // The tile layers alone: the rest of the map does not depend on the layout.
        nlohmann::json layers = nlohmann::json::array();
        // A layer is kept as soon as one direct child's name starts with "ground "; the break then
        // keeps a layer with several such children from being added twice.
        for (auto& layer : map["children"])
            for (auto& child : layer.value("children", nlohmann::json::array()))
                if (child["name"].get<std::string>().rfind("ground ", 0) == 0) {
                    layers.push_back(layer);
                    break;
                }
        // Replaced only after the loop, which still walks the old array; what was kept is already
        // a copy.
        map["children"] = layers;
        map.erase("set");
        engine::Template t{"1-1", {}, map};
        engine.Instantiate(t, {-3, -4.5f, 0});
        // Runs the first frame here, so that its work does not land in the first timed iteration.
        engine.Tick(1.0f / 60);
    }
    // Pans one unit per frame and starts again: frame 219 gives x = 219, frame 220 gives 0. The
    // remainder is taken on the integer, so a long run loses no precision in the float.
    void MoveCamera(long long frame) {
        camera->transform().SetPosition({static_cast<float>(frame % 220), 1, -10});
    }
};

void SubmitTiles(benchmark::State& state) {
    Level level(static_cast<engine::TiledMap::Layout>(state.range(0)));
    engine::DrawList list;
    long long frame = 0;
    for (auto _ : state) {
        level.MoveCamera(frame++);
        // The list is reused; without this each pass would also sort the items of the passes
        // before.
        list.Clear();
        engine::DrawList::SetActive(&list);
        for (engine::SpriteRenderer* r : engine::SpriteRenderer::Enabled()) r->Submit();
        list.Sort();
        // The list is a local, so it must not stay active once the function returns.
        engine::DrawList::SetActive(nullptr);
        benchmark::DoNotOptimize(list.world.items.data());
    }
    state.counters["objects"] = static_cast<double>(level.engine.ActiveScene().ObjectCount());
}
BENCHMARK(SubmitTiles)
    ->Arg(static_cast<int>(engine::TiledMap::Layout::PerTile))
    ->Arg(static_cast<int>(engine::TiledMap::Layout::Chunks))
    ->ArgName("perTile")
    ->Unit(benchmark::kMicrosecond);

// Times whole engine ticks, so the figure includes the other systems, physics among them.
void DrawnFrame(benchmark::State& state) {
    Level level(static_cast<engine::TiledMap::Layout>(state.range(0)));
    long long frame = 0;
    for (auto _ : state) {
        level.MoveCamera(frame++);
        level.engine.Tick(1.0f / 60);
    }
}
BENCHMARK(DrawnFrame)
    ->Arg(static_cast<int>(engine::TiledMap::Layout::PerTile))
    ->Arg(static_cast<int>(engine::TiledMap::Layout::Chunks))
    ->ArgName("perTile")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
