// The game's real scenes in a headless engine: content from the source tree, every component
// type registered, a fresh data folder and an in-memory preference store. Time belongs to the
// test: each frame is 1/60 s unless a test says otherwise.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/register_anim.h"
#include "engine/audio/register_audio.h"
#include "engine/content/content_loader.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/run_report.h"
#include "engine/device/device.h"
#include "engine/fx/fx_system.h"
#include "engine/fx/register_fx.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/register_physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/register_render.h"
#include "engine/render/screen.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "game/register_game.h"
#include "game/state/file_save_and_load.h"
#include "game/state/game_manager.h"
#include "tests/support/temp_folder.h"

namespace game::testing {

class MenuTest : public ::testing::Test {
  public:
    void SetUp() override {
        GameManager::ResetToTypeInitialisation();
        FileSaveAndLoad::myStageData.clear();
        engine::RunReport::Clear();
        engine::Device::ResetForTests();
        engine::Device::SetPersistentDataPath(data.folder);
        engine::Device::SetReachabilityOverride(engine::NetworkReachability::NotReachable);
        ASSERT_TRUE(store.Open(engine::PreferenceStore::inMemory));
        engine::Prefs::Bind(&store);
        // A consent choice from an earlier start, so the consent panel leaves the menu free.
        engine::Prefs::SetInt("ConsentSet", 0);
        const std::string content = BRAMBLE_SOURCE_DIR "/content";
        engine::Assets::SetContentRoot(content);
        std::string error;
        ASSERT_TRUE(engine::ProjectSettings::Load(content + "/project.json", error)) << error;
        std::vector<std::string> scenes;
        ASSERT_TRUE(engine::ReadSceneList(content + "/scenes.json", scenes, error)) << error;
        engine::ContentLoader::RegisterTemplateLoader();
        engine::RegisterRenderComponents();
        engine::RegisterUiComponents();
        engine::RegisterPhysicsComponents();
        engine::RegisterAudioComponents();
        engine::RegisterFxComponents();
        engine::RegisterAnimComponents();
        RegisterGameComponents();
        owner = std::make_unique<engine::Engine>();
        engine = owner.get();
        engine->SetSceneList(scenes);
        engine->SetSceneSource(std::make_shared<engine::ContentLoader>());
        engine->waitForBackgroundLoads = true;
        input = &engine::AddInputSystem(*engine, true);
        engine::AddUiSystem(*engine);
        engine::AddPhysicsSystem(*engine);
        engine::AddTweenSystem(*engine);
        engine::AddFxSystem(*engine);
        engine::AddAudioSystem(*engine, true);
        engine::Screen::SetSize(1700, 960);
    }
    void TearDown() override {
        engine->UnloadAll();
        owner.reset();
        engine::Prefs::Bind(nullptr);
        engine::Device::ResetForTests();
        engine::Log::EndCapture();
    }

    /// Opens scene `name` at once.
    void Open(const std::string& name) {
        ASSERT_TRUE(engine->LoadScene(name)) << engine->FatalError();
        ASSERT_EQ(engine->FatalError(), "");
    }
    /// Frames of 1/60 s for `seconds`.
    void Run(float seconds) {
        int frames = static_cast<int>(seconds * 60 + 0.5f);
        for (int i = 0; i < frames; ++i) engine->Tick(1.0f / 60);
    }
    /// Runs frames until the active scene is `name` (at most `seconds`); true if it got there.
    bool RunUntilScene(const std::string& name, float seconds = 12) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (engine->ActiveScene().name() == name) return true;
            engine->Tick(1.0f / 60);
        }
        return engine->ActiveScene().name() == name;
    }
    /// The object at `path` of the active scene (inactive ones included); fails the test if none.
    engine::GameObject& At(const std::string& path) {
        engine::GameObject* o = engine->ActiveScene().FindPath(path);
        EXPECT_NE(o, nullptr) << path;
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T>
    T& Get(const std::string& path) {
        T* c = At(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }
    const std::string& TextOf(const std::string& path) { return Get<engine::Text>(path).text; }
    /// Clicks the middle of the interface element at `path`, as a player would (down, up).
    void Click(const std::string& path) {
        engine::Rect r = Get<engine::RectTransform>(path).Layout().CanvasBounds();
        engine::Vec2 screen = engine::CanvasToScreen({r.x + r.w / 2, r.y + r.h / 2});
        input->InjectPointerDown(screen.x, screen.y);
        engine->Tick(1.0f / 60);
        input->InjectPointerUp(screen.x, screen.y);
        engine->Tick(1.0f / 60);
    }

    TempFolder data{"bramble-menus"};
    engine::PreferenceStore store;
    std::unique_ptr<engine::Engine> owner;
    engine::Engine* engine = nullptr;
    engine::InputSystem* input = nullptr;
};

}  // namespace game::testing
