#include "game/ads/concent_and_policy.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/prefs/prefs.h"
#include "game/ads/mob_ads_network.h"
#include "game/state/pref_keys.h"

namespace game {
namespace {

void InitializeAds() {
    if (MobAdsNetwork::instance) MobAdsNetwork::instance->InitializeAds();
}

}  // namespace

void ConcentAndPolicy::Awake() {
    // A stored key means a choice was made before. This runs at creation so that the ad
    // placement's start, which stores 0 on every main-menu start with network, comes after it.
    bool chosen = engine::Prefs::HasKey(keys::ConsentSet);
    if (chosen) InitializeAds();
    if (consentPanel) consentPanel->SetActive(!chosen);
    if (exitPopUp && !chosen) exitPopUp->SetActive(false);
}

void ConcentAndPolicy::Choose(int consent) {
    engine::Prefs::SetInt(keys::ConsentSet, consent);
    if (consentPanel) consentPanel->SetActive(false);
    if (exitPopUp) exitPopUp->SetActive(true);
    InitializeAds();
}

void ConcentAndPolicy::Accept() {
    Choose(1);
}
void ConcentAndPolicy::Decline() {
    Choose(0);
}

void ConcentAndPolicy::ShowPrivacy() {
    if (privacyPanel) privacyPanel->SetActive(true);
}

void ConcentAndPolicy::PrivacyOkay() {
    if (privacyPanel) privacyPanel->SetActive(false);
}

BRAMBLE_COMPONENT(ConcentAndPolicy) {
    r.Field("consentPanel", &ConcentAndPolicy::consentPanel)
        .Field("privacyPanel", &ConcentAndPolicy::privacyPanel)
        .Field("exitPopUp", &ConcentAndPolicy::exitPopUp)
        .Method("Accept", &ConcentAndPolicy::Accept)
        .Method("Decline", &ConcentAndPolicy::Decline)
        .Method("ShowPrivacy", &ConcentAndPolicy::ShowPrivacy)
        .Method("PrivacyOkay", &ConcentAndPolicy::PrivacyOkay);
}

}  // namespace game
