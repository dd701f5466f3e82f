/*
 * Runs the main menu: Start prepares the camera, screen and music, then launches an intro of
 * chained tweens that unlocks buttons as it finishes. The play and store handlers lock the menu
 * through DisableButton, and EnableButton unlocks it. The static bgMusic outlives this component,
 * which is how the next visit to the menu finds the old music object and replaces it.
 */
#include "game/menus/main_menu_script.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/device/device.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "game/state/game_manager.h"
#include "game/state/pref_keys.h"
#include "game/state/sound_manager.h"

namespace game {

namespace {

// Does nothing for an empty reference or an object without a Button, so callers can pass widgets
// unchecked.
void SetInteractable(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (auto* o = obj.get())
        if (auto* b = o->GetComponent<engine::Button>()) b->interactable = on;
}

void SetAnimatorOn(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (auto* o = obj.get())
        if (auto* a = o->GetComponent<engine::Animator>()) a->SetEnabled(on);
}

}  // namespace

void MainMenuScript::Start() {
    if (auto* cam = engine::Camera::main()) cam->SetAspect(GameManager::cameraAspect);
    engine::Device::KeepScreenAwake(true);
    // The flag is static and survives scene changes, so a pause set in an earlier scene would
    // otherwise still hold here.
    GameManager::gamePaused = false;
    StartMusic();
    // First launch: clear the game-wide arrays once.
    if (engine::Prefs::GetInt(keys::ArrayInitialized) == 0) {
        // The lookup is on this component's own object, so GameManager has to sit beside the menu
        // script for the clearing to run.
        if (auto* gm = gameObject().GetComponent<GameManager>()) gm->InitializeArrays();
        engine::Prefs::SetInt(keys::ArrayInitialized, 1);
    }
    if (auto* w = windMill.get())
        if (auto* body = w->GetComponent<engine::Rigidbody2D>())
            body->AddTorque(windMillTorque, engine::ForceMode2D::Impulse);
    PlayIntro();
}

void MainMenuScript::StartMusic() {
    // Every return to the menu restarts the music with this scene's object.
    auto& e = engine::Engine::Get();
    // The old object must go before bgMusic is overwritten, since that is the handle used to
    // destroy it; otherwise both tracks would play at once. With no bgMusicInstance the old music
    // still ends and nothing replaces it.
    if (auto* old = bgMusic.get()) e.Destroy(old);
    bgMusic = bgMusicInstance;
    auto* music = bgMusicInstance.get();
    if (!music) return;
    e.DontDestroyOnLoad(*music);
    if (auto* source = music->GetComponent<engine::AudioSource>()) {
        source->Play();
        if (!GameManager::musicState) source->volume = 0;  // runs silently until music is switched on
    }
}

// Each step starts in the completion callback of the one before, so with d per step the intro
// lasts about 3 * d. The title starts the chain; without it no later step runs. Every callback
// resolves `self` and its widgets again, because the menu may have been destroyed while the tween
// ran.
void MainMenuScript::PlayIntro() {
    // Title down; then the privacy, rate-us and store buttons in from the left; then the play
    // button grows; then it comes alive.
    const float d = GameManager::gameSpeed;
    auto* t = title.get();
    if (!t) return;
    engine::Vec3 p = t->transform().Position();
    engine::Ref<MainMenuScript> self = SelfRef<MainMenuScript>();
    engine::Tween::Move(*t, {p.x, 2.78f, 0}, d).OnComplete([self, d] {
        auto* s = self.get();
        if (!s) return;
        engine::GameObject* group[] = {s->ppButton.get(), s->rateUsButton.get(), s->storeButton.get()};
        for (auto* b : group) {
            if (!b) continue;
            engine::Vec3 at = b->transform().Position();
            auto tween = engine::Tween::Move(*b, {-6.51f, at.y, 0}, d);
            // The three moves share one duration, so the store button's completion stands for the
            // whole group; hooking all three would run the unlocking and the next tween three
            // times.
            if (b != s->storeButton.get()) continue;
            tween.OnComplete([self, d] {
                auto* m = self.get();
                if (!m) return;
                SetInteractable(m->ppButton, true);
                SetInteractable(m->rateUsButton, true);
                SetInteractable(m->storeButton, true);
                auto* play = m->playButton.get();
                if (!play) return;
                // The animator is switched on only after this tween ends, so the two never drive
                // the play button at the same time.
                engine::Tween::ScaleX(*play, 0.7f, d).OnComplete([self] {
                    auto* mm = self.get();
                    if (!mm) return;
                    SetInteractable(mm->playButton, true);
                    SetAnimatorOn(mm->playButton, true);
                    if (auto* ps = mm->environmentPS.get()) ps->Play();
                });
            });
        }
    });
}

void MainMenuScript::Update() {
    // Set every frame so that drag, or what is left of the starting impulse, cannot change the
    // speed.
    if (auto* w = windMill.get())
        if (auto* body = w->GetComponent<engine::Rigidbody2D>()) body->SetAngularVelocity(windMillSpeed);
}

void MainMenuScript::DisableButton() {
    SetInteractable(playButton, false);
    SetAnimatorOn(playButton, false);
    // The animator is already off, so this replaces whatever size the animation stopped at and
    // then stays.
    if (auto* play = playButton.get()) play->transform().SetLocalScale({0.7f, 0.7f, 0.7f});
    SetInteractable(ppButton, false);
    SetInteractable(rateUsButton, false);
    SetInteractable(settingButton, false);
    SetInteractable(storeButton, false);
    // With its carrier off, the back key cannot open the exit confirmation over a locked menu.
    if (auto* e = exitPopUp.get()) e->SetActive(false);
}

// Counterpart of DisableButton: a button added to one belongs in the other too, or it stays locked
// after the store is closed.
void MainMenuScript::EnableButton() {
    SetInteractable(playButton, true);
    SetAnimatorOn(playButton, true);
    SetInteractable(ppButton, true);
    SetInteractable(rateUsButton, true);
    SetInteractable(settingButton, true);
    SetInteractable(storeButton, true);
    if (auto* e = exitPopUp.get()) e->SetActive(true);
}

void MainMenuScript::OnClickPlayButton() {
    DisableButton();
    if (cheerUpSounds.empty()) return;
    // pick is used directly as an index, so this relies on Range leaving out its upper bound: with
    // 3 clips it must give 0, 1 or 2.
    int pick = engine::Random::Range(0, static_cast<int>(cheerUpSounds.size()));
    if (auto* sound = SoundManager::instance.get())
        sound->PlayEffect(cheerUpSounds[static_cast<size_t>(pick)]);
}

void MainMenuScript::OnClickRateUs() {
    engine::Device::OpenURL("market://details?id=" + rateUsLink);
}

void MainMenuScript::WebsiteButtonPressed() {
    engine::Device::OpenURL(websiteLink);
}

// OnClickStoreButton and BackButtonPressed are registered here but defined in main_menu_store.cpp.
BRAMBLE_COMPONENT(MainMenuScript) {
    r.Field("title", &MainMenuScript::title)
        .Field("windMill", &MainMenuScript::windMill)
        .Field("windMillTorque", &MainMenuScript::windMillTorque)
        .Field("windMillSpeed", &MainMenuScript::windMillSpeed)
        .Field("playButton", &MainMenuScript::playButton)
        .Field("ppButton", &MainMenuScript::ppButton)
        .Field("rateUsButton", &MainMenuScript::rateUsButton)
        .Field("settingButton", &MainMenuScript::settingButton)
        .Field("storeButton", &MainMenuScript::storeButton)
        .Field("exitPopUp", &MainMenuScript::exitPopUp)
        .Field("rateUsLink", &MainMenuScript::rateUsLink)
        .Field("websiteLink", &MainMenuScript::websiteLink)
        .Field("store", &MainMenuScript::store)
        .Field("loadingScene", &MainMenuScript::loadingScene)
        .Field("loadingText", &MainMenuScript::loadingText)
        .Field("loadingAdText", &MainMenuScript::loadingAdText)
        .Field("loadingBar", &MainMenuScript::loadingBar)
        .Field("bgMusicInstance", &MainMenuScript::bgMusicInstance)
        .Field("cheerUpSounds", &MainMenuScript::cheerUpSounds)
        .Field("environmentPS", &MainMenuScript::environmentPS)
        .Method("OnClickPlayButton", &MainMenuScript::OnClickPlayButton)
        .Method("OnClickStoreButton", &MainMenuScript::OnClickStoreButton)
        .Method("OnClickRateUs", &MainMenuScript::OnClickRateUs)
        .Method("WebsiteButtonPressed", &MainMenuScript::WebsiteButtonPressed)
        .Method("BackButtonPressed", &MainMenuScript::BackButtonPressed)
        .Method("DisableButton", &MainMenuScript::DisableButton)
        .Method("EnableButton", &MainMenuScript::EnableButton);
}

}  // namespace game
