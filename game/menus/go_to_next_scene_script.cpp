/*
 * Turns a button click into a scene change: Start hooks GoToNextScene to the button, and that
 * starts the ChangeScene task, which waits, drives the shared ScreenFader and then loads the
 * target.
 */
#include "game/menus/go_to_next_scene_script.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/ui/button.h"
#include "game/menus/loading_scene.h"
#include "game/menus/screen_fader.h"

namespace game {

void GoToNextSceneScript::Start() {
    if (auto* button = gameObject().GetComponent<engine::Button>()) {
        engine::Ref<GoToNextSceneScript> self = SelfRef<GoToNextSceneScript>();
        // The listener holds a Ref rather than `this`, so a click that arrives after the component
        // is gone finds null and does nothing.
        button->AddListener([self] {
            if (auto* s = self.get()) s->GoToNextScene();
        });
    }
}

void GoToNextSceneScript::GoToNextScene() {
    StartCoroutine(ChangeScene());
}

engine::Task GoToNextSceneScript::ChangeScene() {
    co_await engine::WaitForSeconds{0.8f};
    // Fade out, and wait for it in real time, so a paused game still leaves.
    float wait = 0.8f;
    // FadingSpeed serves as the number of seconds to wait for the fade; with no fader the wait
    // stays at 0.8 s.
    if (auto* fader = ScreenFader::instance.get()) {
        fader->FadingDirection = 1;
        wait = fader->FadingSpeed;
    }
    co_await engine::WaitForSecondsRealtime{wait};
    if (goToSceneDirect)
        engine::Engine::Get().LoadScene(sceneNumber);
    else
        LoadingScene::LoadScene(sceneNumber);
}

BRAMBLE_COMPONENT(GoToNextSceneScript) {
    r.Field("sceneNumber", &GoToNextSceneScript::sceneNumber)
        .Field("showAdNext", &GoToNextSceneScript::showAdNext)
        .Field("goToSceneDirect", &GoToNextSceneScript::goToSceneDirect)
        .Method("GoToNextScene", &GoToNextSceneScript::GoToNextScene);
}

}  // namespace game
