// The main menu's way to the store: the loading panel with its timed bar, then the store panel.

#include "engine/core/game_object.h"
#include "engine/device/device.h"
#include "engine/ui/image.h"
#include "game/ads/mob_ads_network.h"
#include "game/menus/main_menu_script.h"
#include "game/menus/screen_fader.h"
#include "game/state/game_manager.h"
#include "game/state/loading_bar.h"

namespace game {

namespace {

engine::Image* BarImage(const engine::Ref<engine::GameObject>& bar) {
    auto* o = bar.get();
    return o ? o->GetComponent<engine::Image>() : nullptr;
}

/// Fades the scene out and returns the real seconds to wait for it.
float FadeOut() {
    auto* fader = ScreenFader::instance.get();
    if (!fader) return 0.8f;
    fader->FadingDirection = 1;
    return fader->FadingSpeed;
}

void FadeIn() {
    if (auto* fader = ScreenFader::instance.get()) fader->FadingDirection = -1;
}

void Show(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (auto* o = obj.get()) o->SetActive(on);
}

}  // namespace

void MainMenuScript::OnClickStoreButton() {
    DisableButton();
    GameManager::showAds = engine::Device::Reachability() != engine::NetworkReachability::NotReachable;
    StartCoroutine(ShowLoadingScene());
}

engine::Task MainMenuScript::ShowLoadingScene() {
    co_await engine::WaitForSeconds{0.5f};
    co_await engine::WaitForSecondsRealtime{FadeOut()};
    Show(loadingScene, true);
    if (GameManager::showAds) {
        Show(loadingText, false);
        Show(loadingAdText, true);
        if (auto* ads = MobAdsNetwork::instance.get()) ads->showBanner();
        GameManager::isBannerHide = false;
    } else {
        Show(loadingText, true);
        Show(loadingAdText, false);
    }
    FadeIn();
    StartCoroutine(Loading());
}

engine::Task MainMenuScript::Loading() {
    // One step of 0.005 per wait of 0.01 s of game time (at least a frame): 200 steps.
    float fill = 0;
    for (;;) {
        engine::Image* bar = BarImage(loadingBar);
        const LoadingBarStep step = StepLoadingBar(bar ? bar->fillAmount : fill);
        fill = step.fill;
        if (bar) bar->fillAmount = fill;
        if (step.pastHalf && GameManager::showAds) {
            GameManager::showAds = false;  // the interstitial is asked for once, at half
            if (auto* ads = MobAdsNetwork::instance.get()) ads->ShowInterstitial();
        } else if (step.full) {
            if (auto* ads = MobAdsNetwork::instance.get()) ads->HideBanner();
            GameManager::isBannerHide = true;
            if (bar) bar->fillAmount = 1;
            StartCoroutine(ShowStore());
            co_return;
        }
        co_await engine::WaitForSeconds{0.01f};
    }
}

engine::Task MainMenuScript::ShowStore() {
    co_await engine::WaitForSeconds{0.5f};
    co_await engine::WaitForSecondsRealtime{FadeOut()};
    Show(loadingScene, false);
    Show(store, true);
    FadeIn();
}

void MainMenuScript::BackButtonPressed() {
    if (auto* bar = BarImage(loadingBar)) bar->fillAmount = 0;
    EnableButton();
}

}  // namespace game
