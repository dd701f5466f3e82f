/*
 * Takes a rewarded-video offer from the button press to its outcome. Pressing an offer sets the
 * time scale to 0 and locks all offer buttons; that state is shared by the methods here and is
 * undone by the reward, by declining, or by the OK of either error popup. Watching hands the ad
 * service two callbacks: success pays the coins and restores everything, while failure only swaps
 * popups and leaves time stopped until OK. A new way out of the offer has to restore both time and
 * buttons.
 */
#include "game/ads/rewarded_video_script.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/device/device.h"
#include "engine/prefs/prefs.h"
#include "game/ads/mob_ads_network.h"
#include "game/state/counts.h"
#include "game/state/pref_keys.h"

namespace game {
namespace {

void SetActive(const engine::Ref<engine::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

// Replaces only the first "{coins}": with rewardCoins at 100, "Get {coins} coins" becomes "Get 100
// coins". The placeholder is then gone, so a later change of rewardCoins does not reach the text.
void RewardedVideoScript::Start() {
    if (!offerText) return;
    const std::string key = "{coins}";
    std::string& t = offerText->text;
    if (auto at = t.find(key); at != std::string::npos)
        t.replace(at, key.size(), std::to_string(rewardCoins));
}

void RewardedVideoScript::SetOffersInteractable(bool on) {
    for (auto& b : videoAdButton)
        if (b) b->interactable = on;
}

void RewardedVideoScript::VideoAdButtonPressed(int index) {
    engine::Time::SetTimeScale(0);
    SetOffersInteractable(false);
    number = index;
    SetActive(videoAdPopUp, true);
}

// A missing ad service is treated like a missing network: both lead to the no-internet popup.
void RewardedVideoScript::ShowRewardedAd() {
    bool online = engine::Device::Reachability() != engine::NetworkReachability::NotReachable;
    if (online && MobAdsNetwork::instance) {
        // The callbacks run later, possibly after this component is gone, so they hold a Ref and
        // test it before use.
        auto self = SelfRef<RewardedVideoScript>();
        MobAdsNetwork::instance->ShowRewardedAd(
            [self] {
                if (self) self->RewardSuccessfull();
            },
            [self] {
                if (self) self->RewardFailed();
            });
        // The offer popup is still open here; RewardSuccessfull or RewardFailed closes it.
        return;
    }
    SetActive(videoAdPopUp, false);
    SetActive(NoInternetPopUp, true);
}

// Only hides the popup: time stays stopped and the offers stay locked.
void RewardedVideoScript::YesPressed() {
    SetActive(videoAdPopUp, false);
}

void RewardedVideoScript::RewardSuccessfull() {
    // Only here, on a video watched to its end, is the reward granted.
    engine::Prefs::SetInt(keys::TotalCoins,
                          SaturatingAdd(engine::Prefs::GetInt(keys::TotalCoins), rewardCoins));
    // Invoked after the balance is written: with 250 coins and a reward of 100, listeners read
    // 350.
    onRewardGranted.Invoke();
    SetActive(videoAdPopUp, false);
    // Time and the offers come back as on every other way out of the offer.
    engine::Time::SetTimeScale(1);
    SetOffersInteractable(true);
}

// Time and offers are not restored here; OKBtn does that once the player dismisses the popup.
void RewardedVideoScript::RewardFailed() {
    SetActive(videoAdPopUp, false);
    SetActive(RewardedVideoNotAvailablePopUp, true);
}

void RewardedVideoScript::NoPressed() {
    engine::Time::SetTimeScale(1);
    SetActive(videoAdPopUp, false);
    SetOffersInteractable(true);
}

void RewardedVideoScript::OKBtn() {
    engine::Time::SetTimeScale(1);
    SetActive(RewardedVideoNotAvailablePopUp, false);
    SetOffersInteractable(true);
}

// Counterpart of OKBtn for the offline path, where no video was requested.
void RewardedVideoScript::OKButtonPressed() {
    engine::Time::SetTimeScale(1);
    SetActive(NoInternetPopUp, false);
    SetOffersInteractable(true);
}

// RewardSuccessfull and RewardFailed are the ad service's actions, not button handlers: no
// content may bind a button to the reward.
BRAMBLE_COMPONENT(RewardedVideoScript) {
    r.Field("videoAdButton", &RewardedVideoScript::videoAdButton)
        .Field("NoInternetPopUp", &RewardedVideoScript::NoInternetPopUp)
        .Field("RewardedVideoNotAvailablePopUp", &RewardedVideoScript::RewardedVideoNotAvailablePopUp)
        .Field("videoAdPopUp", &RewardedVideoScript::videoAdPopUp)
        .Field("rewardCoins", &RewardedVideoScript::rewardCoins)
        .Field("onRewardGranted", &RewardedVideoScript::onRewardGranted)
        .Field("offerText", &RewardedVideoScript::offerText)
        .Method("VideoAdButtonPressed", &RewardedVideoScript::VideoAdButtonPressed)
        .Method("ShowRewardedAd", &RewardedVideoScript::ShowRewardedAd)
        .Method("YesPressed", &RewardedVideoScript::YesPressed)
        .Method("NoPressed", &RewardedVideoScript::NoPressed)
        .Method("OKBtn", &RewardedVideoScript::OKBtn)
        .Method("OKButtonPressed", &RewardedVideoScript::OKButtonPressed);
}

}  // namespace game
