/*
 * Sets up a scene's adverts when it starts and runs the privacy popup on the main menu. There,
 * Start requests the ad service, hides the menu buttons, and either schedules the popup or brings
 * the buttons back at once. The popup stops game time until its acknowledge button stores the
 * consent and restores the menu. Banner state is kept in GameManager's static flags, so one
 * scene's choice carries over to the next.
 */
#include "game/ads/ads_script.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "game/ads/mob_ads_network.h"
#include "game/state/game_manager.h"
#include "game/state/pref_keys.h"

namespace game {
namespace {

constexpr const char* kMainMenuScene = "1. Main Menu Scene";

bool DeviceHasNetwork() {
    return engine::Device::Reachability() != engine::NetworkReachability::NotReachable;
}

// References left unset in content are skipped.
void SetActive(const engine::Ref<engine::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

void AdsScript::Start() {
    engine::Input::SetMultiTouchEnabled(false);

    if (engine::Engine::Get().ActiveScene().name() == kMainMenuScene) {
        // Every main-menu start with network goes back to non-personalised requests before the
        // ad service starts.
        if (DeviceHasNetwork()) {
            engine::Prefs::SetInt(keys::ConsentSet, 0);
            if (MobAdsNetwork::instance) MobAdsNetwork::instance->InitializeAds();
            // Set when start-up is requested, not when it completes. The banner calls below cope
            // with that, since both accept that no banner exists yet.
            GameManager::mobAdsInitialized = true;
        }
        // Recording must come before hiding; otherwise every button would count as already hidden
        // and RestoreButtons would show none.
        RecordHiddenButtons();
        HideButtons();
        if (engine::Prefs::GetInt(keys::Consent) == 0 && GameManager::showPopUp)
            StartCoroutine(StopAnimations());
        else
            RestoreButtons();
    }

    GameManager::showAds = DeviceHasNetwork() && showInterstitialAd;

    // The banner is shown again only if a scene hid it: after a scene without a banner the flag is
    // true, the next scene that wants one shows it and clears the flag, and a further such scene
    // makes no call.
    if (GameManager::mobAdsInitialized && MobAdsNetwork::instance) {
        if (!showBannerAd) {
            MobAdsNetwork::instance->HideBanner();
            GameManager::isBannerHide = true;
        } else if (GameManager::isBannerHide) {
            MobAdsNetwork::instance->showBanner();
            GameManager::isBannerHide = false;
        }
    }
}

engine::Task AdsScript::StopAnimations() {
    // The wait runs on game time, so time may be stopped only after it.
    co_await engine::WaitForSeconds{1.0f};
    SetOtherVolumes(0);
    SetActive(personalizeObjectPopUp, true);
    SetActive(websiteButton, false);
    SetActive(exitPopUp, false);
    engine::Time::SetTimeScale(0);
}

void AdsScript::PrivacyPolicyButtonPressed() {
    RecordHiddenButtons();
    HideButtons();
    SetActive(personalizeObjectPopUp, true);
    SetActive(exitPopUp, false);
}

void AdsScript::PrivacyPolicyPopUpButtonPressed() {
    SetActive(personalizeObjectPopUp, false);
    SetActive(websiteButton, true);
    RestoreButtons();
    SetActive(exitPopUp, true);
    engine::Prefs::SetInt(keys::Consent, 1);
    engine::Time::SetTimeScale(1);
    // Earlier volumes are not remembered; the affected sources all get 0.5.
    SetOtherVolumes(0.5f);
}

void AdsScript::RecordHiddenButtons() {
    // If only button 2 of four is hidden, the list holds 2 and RestoreButtons shows 0, 1 and 3. An
    // index may be added twice, which does not matter to a search that only asks whether it is
    // there.
    for (size_t i = 0; i < UIButtons.size(); ++i)
        if (UIButtons[i] && !UIButtons[i]->activeSelf()) buttonsWhichAreFalse.push_back(static_cast<int>(i));
}

void AdsScript::HideButtons() {
    for (auto& b : UIButtons) SetActive(b, false);
}

void AdsScript::RestoreButtons() {
    for (size_t i = 0; i < UIButtons.size(); ++i) {
        bool wasHidden = std::find(buttonsWhichAreFalse.begin(), buttonsWhichAreFalse.end(),
                                   static_cast<int>(i)) != buttonsWhichAreFalse.end();
        if (!wasHidden) SetActive(UIButtons[i], true);
    }
}

void AdsScript::SetOtherVolumes(float volume) {
    // The music and the sound player keep their own volumes (the settings popup owns them).
    audios.clear();
    for (auto* source : engine::Engine::Get().FindObjectsOfType<engine::AudioSource>(true)) {
        audios.push_back(source->SelfRef<engine::AudioSource>());
        const std::string& owner = source->gameObject().name;
        // The match is on the object's exact name, so renaming either object in a scene puts its
        // source under this volume.
        if (owner != "BGMusic" && owner != "SoundManager") source->volume = volume;
    }
}

BRAMBLE_COMPONENT(AdsScript) {
    r.Field("personalizeObjectPopUp", &AdsScript::personalizeObjectPopUp)
        .Field("UIButtons", &AdsScript::UIButtons)
        .Field("showBannerAd", &AdsScript::showBannerAd)
        .Field("showInterstitialAd", &AdsScript::showInterstitialAd)
        .Field("exitPopUp", &AdsScript::exitPopUp)
        .Field("websiteButton", &AdsScript::websiteButton)
        .Method("PrivacyPolicyButtonPressed", &AdsScript::PrivacyPolicyButtonPressed)
        .Method("PrivacyPolicyPopUpButtonPressed", &AdsScript::PrivacyPolicyPopUpButtonPressed);
}

}  // namespace game
