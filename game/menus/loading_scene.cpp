/*
 * Leads from one scene to another through a loading screen. LoadScene keeps the target number in a
 * static, since the component that uses it belongs to the scene still to be loaded. There Start
 * resets the bar and Update fills it over time, asks for a due interstitial from half on, waits at
 * full for the target's files and then starts the load. barFilled makes that last step happen
 * once.
 */
#include "game/menus/loading_scene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "game/ads/mob_ads_network.h"
#include "game/menus/scene_numbers.h"
#include "game/menus/screen_fader.h"
#include "game/state/game_manager.h"

namespace game {

void LoadingScene::LoadScene(int sceneNumber) {
    SceneNumber = sceneNumber;
    engine::Engine::Get().LoadSceneAsync(std::string(kLoadingSceneName));
}

std::string LoadingScene::PercentageText(float fill) {
    // A whole number, halves rounded away from zero.
    double percent = static_cast<double>(fill * 100.0f);
    // A fill of 0.256 is about 25.6 per cent and shows as 26%.
    return "Loading: " + std::to_string(std::lround(percent)) + "%";
}

std::string LoadingScene::DownloadingText(float fraction) {
    const float clamped = std::clamp(fraction, 0.0f, 1.0f);
    // Rounding down keeps 100% for a complete download: a fraction of 0.999 still shows 99%.
    return "Downloading: " + std::to_string(static_cast<int>(std::floor(clamped * 100.0f))) + "%";
}

void LoadingScene::Start() {
    if (auto* bar = LoadingBar.get()) bar->fillAmount = 0;
    barFilled = false;
    // Replaces any value the registered field was given before Start.
    LoadingTime = 0.2f;
    if (GameManager::mobAdsInitialized && GameManager::isBannerHide) {
        if (auto* ads = MobAdsNetwork::instance.get()) ads->showBanner();
        GameManager::isBannerHide = false;
    }
    // Only read here; the flag stays set so that Update can still ask for the interstitial at
    // half.
    bool ads = GameManager::showAds;
    if (auto* o = loadingTextObject.get()) o->SetActive(!ads);
    if (auto* o = adsTextObject.get()) o->SetActive(ads);
    interstitialLoaded = false;
}

void LoadingScene::Update() {
    auto* bar = LoadingBar.get();
    // Without a bar the fill counts as full, so the wait and the interstitial are skipped. A fill
    // below 1 therefore means that the bar exists, and the branch below uses it untested.
    float fill = bar ? bar->fillAmount : 1.0f;
    if (fill < 1) {
        // At 60 frames a second each frame adds about 0.0033. The frame that reaches 1 still shows
        // its text; the change of scene starts in the next one.
        fill = std::min(1.0f, fill + LoadingTime * engine::Time::deltaTime());
        bar->fillAmount = fill;
        if (fill * 100 >= 50 && GameManager::showAds) {
            // The interstitial is due: asked for once, in the first frame at half or more.
            GameManager::showAds = false;
            if (auto* ads = MobAdsNetwork::instance.get()) ads->ShowInterstitial();
        }
    } else if (!barFilled) {
        if (SceneNumber >= 0 && SceneNumber < static_cast<int>(kSceneNames.size())) {
            auto arrival =
                engine::Assets::SceneArrival(std::string(kSceneNames[static_cast<size_t>(SceneNumber)]));
            if (!arrival.ready) {
                if (auto* text = percentageText.get()) text->text = DownloadingText(arrival.fraction);
                // Leaves before barFilled is set, so the next frame asks again, and before the
                // last line, which would overwrite the download text.
                return;
            }
        }
        // Set before the load is requested, as updates may go on while it runs in the background
        // and must not request it again.
        barFilled = true;
        if (auto* fader = ScreenFader::instance.get()) fader->FadingDirection = 1;
        LoadTargetScene();
    }
    if (auto* text = percentageText.get()) text->text = PercentageText(fill);
}

void LoadingScene::LoadTargetScene() {
    engine::Log::Info(".....................Loading The Desired Scene.....................");
    if (SceneNumber < 0 || SceneNumber >= static_cast<int>(kSceneNames.size())) return;  // stays at 100 %
    engine::Engine::Get().LoadSceneAsync(std::string(kSceneNames[static_cast<size_t>(SceneNumber)]));
}

BRAMBLE_COMPONENT(LoadingScene) {
    r.Field("loadingBarImage", &LoadingScene::loadingBarImage)
        .Field("LoadingBar", &LoadingScene::LoadingBar)
        .Field("LoadingTime", &LoadingScene::LoadingTime)
        .Field("percentageText", &LoadingScene::percentageText)
        .Field("loadingTextObject", &LoadingScene::loadingTextObject)
        .Field("adsTextObject", &LoadingScene::adsTextObject);
}

}  // namespace game
