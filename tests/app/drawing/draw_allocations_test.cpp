// Drawing a level allocates nothing once every picture it shows has its texture: the frames of
// level 1-1 drawn headless (SDL's software renderer) are counted allocation by allocation, in the
// systems' drawing passes only (building the draw list, the interface pass and drawing it).
//
// SDL's own allocations are counted too and shown, not checked: its software renderer makes
// temporary images inside some copies (a picture drawn in two tints in one frame, such as an
// outlined text, makes it rebuild its blitter) and inside every call of its triangle filler.
// The window's renderers do neither.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/services.h"
#include "engine/content/content_loader.h"
#include "engine/core/random.h"
#include "engine/device/device.h"
#include "engine/prefs/preference_store.h"
#include "engine/prefs/prefs.h"
#include "engine/render/renderer.h"
#include "tests/app/drawing/allocation_counter.h"
#include "tests/support/temp_folder.h"

namespace {

// Turns counting on at the start of a drawing pass (it is the first system) or off at its end
// (the last one).
struct Probe : engine::System {
    explicit Probe(bool starts) : on(starts) {}
    bool on;
    void Render() override { test::SetCounting(on); }
    void Interface() override { test::SetCounting(on); }
    void EndFrame() override { test::SetCounting(on); }
};

// Level 1-1 from the real content, set up as the game's own start does, with the counting probes
// around the game's services.
class DrawAllocations : public ::testing::Test {
  protected:
    void SetUp() override {
        test::CountSdlAllocations();
        options.headless = true;
        options.seed = 1;
        options.contentDir = BRAMBLE_SOURCE_DIR "/content";
        options.input = BRAMBLE_SOURCE_DIR "/tests/fixtures/inputs/1-1-finish.json";
        engine::Device::SetPersistentDataPath(data.folder);
        ASSERT_TRUE(store.Open(engine::PreferenceStore::PathIn(data.folder)));
        engine::Prefs::Bind(&store);
        engine::Device::SetRecordLinksOnly(true);
        engine::Device::SetReachabilityOverride(*engine::Device::ParseNetworkOption("none"));
        engine::Random::InitState(*options.seed);
        engine::Assets::SetContentRoot(options.contentDir);
        std::string error;
        ASSERT_TRUE(engine::ProjectSettings::Load(options.contentDir + "/project.json", error)) << error;
        std::vector<std::string> scenes;
        ASSERT_TRUE(engine::ReadSceneList(options.contentDir + "/scenes.json", scenes, error)) << error;
        app::RegisterEverything();
        e = std::make_unique<engine::Engine>();
        e->SetSceneList(scenes);
        e->SetSceneSource(std::make_shared<engine::ContentLoader>());
        e->waitForBackgroundLoads = true;
        e->AddSystem(std::make_unique<Probe>(true));
        services = std::make_unique<app::Services>(*e, options);
        ASSERT_TRUE(services->ok());
        e->AddSystem(std::make_unique<Probe>(false));
        ASSERT_TRUE(e->LoadScene(services->PrepareLevel("1-1")));
    }
    void TearDown() override {
        test::SetCounting(false);
        if (e) e->UnloadAll();
        services.reset();
        e.reset();
        engine::Prefs::Bind(nullptr);
    }

    // One frame of the scripted run, drawn or not.
    void Frame(bool drawn = true) {
        services->BeforeFrame(frame++, false);
        if (drawn) services->renderer()->RequestDraw();
        e->Tick(1.0f / 60);
    }

    TempFolder data{"bramble-draw-alloc"};
    app::Options options;
    engine::PreferenceStore store;
    std::unique_ptr<engine::Engine> e;
    std::unique_ptr<app::Services> services;
    long long frame = 0;
};

TEST_F(DrawAllocations, SteadyFramesOfLevelOneDrawWithoutAllocating) {
    // The level opens, the tutorial is closed and the character runs: every picture of the start
    // gets its texture and the buffers grow to the frame's size.
    for (int i = 0; i < 240; ++i) Frame(i >= 180);
    ASSERT_EQ(e->ActiveScene().name(), "4. Vizar Ezev Level Scene");
    // Two seconds of running and a jump. A frame that shows a picture for the first time (a new
    // number of the timer, a monster coming into view) makes its texture, which allocates: those
    // frames are not steady and are left out.
    long steady = 0, newTotal = 0, sdlTotal = 0, drawnItems = 0;
    for (int i = 0; i < 120; ++i) {
        test::ResetCounts();
        Frame();
        const engine::DrawStats& stats = services->renderer()->lastDrawStats();
        if (stats.texturesMade > 0) continue;
        ++steady;
        newTotal += test::NewCalls();
        sdlTotal += test::SdlCalls();
        drawnItems += stats.drawn;
    }
    EXPECT_GE(steady, 100);
    EXPECT_GT(drawnItems, steady * 20) << "the frames drew the level";
    EXPECT_EQ(newTotal, 0) << "operator new calls in " << steady << " steady frames";
    RecordProperty("sdlAllocations", static_cast<int>(sdlTotal));
    std::printf("SDL's software renderer: %ld allocations in %ld steady frames\n", sdlTotal, steady);
}

}  // namespace
