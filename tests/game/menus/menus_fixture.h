// An engine with headless input, interface, tweens and sound, the real content folder and every
// component type registered; time belongs to the test. The store tests copy the real store
// panel template into a canvas of this engine.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/audio/register_audio.h"
#include "engine/content/content_loader.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/prefs/prefs.h"
#include "engine/render/register_render.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/ui.h"
#include "game/register_game.h"
#include "game/state/game_manager.h"

namespace game::testing {

class MenusTest : public ::testing::Test {
  public:
    void SetUp() override {
        GameManager::ResetToTypeInitialisation();
        engine::Assets::SetContentRoot(BRAMBLE_SOURCE_DIR "/content");
        std::string error;
        ASSERT_TRUE(engine::ProjectSettings::Load(BRAMBLE_SOURCE_DIR "/content/project.json", error))
            << error;
        engine::ContentLoader::RegisterTemplateLoader();
        engine::RegisterRenderComponents();
        engine::RegisterUiComponents();
        engine::RegisterAudioComponents();
        RegisterGameComponents();
        ASSERT_TRUE(store.Open(engine::PreferenceStore::inMemory));
        engine::Prefs::Bind(&store);
        engine = std::make_unique<engine::Engine>();
        engine->SetSceneSource(std::make_shared<engine::ContentLoader>());
        input = &engine::AddInputSystem(*engine, true);
        engine::AddUiSystem(*engine);
        engine::AddTweenSystem(*engine);
        audio = &engine::AddAudioSystem(*engine, true);
        canvas = &engine->CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    void TearDown() override {
        engine->UnloadAll();
        engine.reset();
        engine::Prefs::Bind(nullptr);
        engine::Log::EndCapture();
    }

    /// A copy of template `name` under the canvas; fails the test if it does not load.
    engine::GameObject* Copy(const std::string& name) {
        std::string error;
        auto t = engine::Assets::Load<engine::Template>(name, error);
        EXPECT_TRUE(t) << error;
        if (!t) return nullptr;
        return engine->Instantiate(*t, {}, 0, &canvas->transform());
    }
    /// The object at `path` below `root`.
    static engine::GameObject& At(engine::GameObject& root, const std::string& path) {
        engine::Transform* t = root.transform().Find(path);
        EXPECT_TRUE(t) << "no " << path;
        return t->gameObject();
    }
    void Frame() { engine->Tick(1.0f / 60); }

    engine::PreferenceStore store;
    std::unique_ptr<engine::Engine> engine;
    engine::InputSystem* input = nullptr;
    engine::AudioSystem* audio = nullptr;
    engine::GameObject* canvas = nullptr;
};

}  // namespace game::testing
