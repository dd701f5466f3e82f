// The ad service's event handlers. The ad network delivers every event on the main thread
// between frames, so these may touch popups and start loads freely.
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "game/ads/mob_ads_network.h"

namespace game {

using engine::Log;

// Only a remembered Hide keeps a loaded banner off the screen; every other value of
// bannerStatusCustum leads to showBanner.
void MobAdsNetwork::HandleAdLoaded() {
    Log::Info("HandleAdLoaded event received");
    // The remembered state wins, so a hide asked for during the load still takes effect.
    if (bannerStatusCustum == BannerStatusCustum::Hide)
        HideBanner();
    else
        showBanner();
}

// Leaves bannerStatusCustum as it was, so a later successful load still follows the last request.
// The logged name differs from the method's, which matters when searching a log.
void MobAdsNetwork::HandleAdFailedToLoad(const std::string& message) {
    Log::Info("HandleFailedToReceiveAd event received with message: " + message);
}

// Opening, closing and leaving the app through a banner are only logged; none of the three changes
// game state.
void MobAdsNetwork::HandleAdOpened() {
    Log::Info("HandleAdOpened event received");
}
void MobAdsNetwork::HandleAdClosed() {
    Log::Info("HandleAdClosed event received");
}
void MobAdsNetwork::HandleAdLeftApplication() {
    Log::Info("HandleAdLeftApplication event received");
}

void MobAdsNetwork::HandleInterstitialLoaded() {
    Log::Info("HandleInterstitialLoaded event received");
}

void MobAdsNetwork::HandleInterstitialFailedToLoad(const std::string& message) {
    Log::Info("HandleInterstitialFailedToLoad event received with message: " + message);
    // No reload here: the next ShowInterstitial starts one.
    if (interstitial) interstitial->ClearHandlers();
}

void MobAdsNetwork::HandleInterstitialOpened() {
    Log::Info("HandleInterstitialOpened event received");
}

void MobAdsNetwork::HandleInterstitialClosed() {
    Log::Info("HandleInterstitialClosed event received");
    // Clear before loading: after LoadInterstitial this call would act on whatever interstitial
    // holds by then, possibly the new ad.
    if (interstitial) interstitial->ClearHandlers();
    LoadInterstitial();
}

void MobAdsNetwork::HandleInterstitialLeftApplication() {
    Log::Info("HandleInterstitialLeftApplication event received");
}

void MobAdsNetwork::HandleRewardedAdLoaded() {
    Log::Info("RewardedAdLoaded event received");
}

// A failed load runs neither failAction nor CreateAndLoadRewardedAd; both belong to a failed show.
void MobAdsNetwork::HandleRewardedAdFailedToLoad(const std::string& message) {
    RemoveRewardedEvents();
    Log::Info("RewardedAdFailedToLoad event received with message: " + message);
}

void MobAdsNetwork::HandleRewardedAdOpening() {
    Log::Info("RewardedAdOpening event received");
}

void MobAdsNetwork::HandleRewardedAdFailedToShow(const std::string& message) {
    RemoveRewardedEvents();
    // The action is copied to a local, so it stays whole while it runs even if it leads to a new
    // failAction being set. An unset action is skipped.
    if (auto fail = failAction) fail();
    CreateAndLoadRewardedAd();
    Log::Info("RewardedAdFailedToShow event received with message: " + message);
}

// Runs the reward action and nothing else: removing the handlers and requesting the next video are
// left to the close event.
void MobAdsNetwork::OnSuccess() {
    if (auto success = successAction) success();
}

void MobAdsNetwork::HandleRewardedAdClosed() {
    // Closing runs neither action: a video closed before its reward reports nothing.
    RemoveRewardedEvents();
    // Requests the next video whether or not this one earned its reward.
    CreateAndLoadRewardedAd();
    Log::Info("RewardedAdClosed event received");
}

// ShowRewardedAd is not registered: it is started from code that passes both actions, as
// RewardedVideoScript does. The strings are separate from the member names, so renaming a member
// does not rename its entry.
BRAMBLE_COMPONENT(MobAdsNetwork) {
    r.Field("BannerID", &MobAdsNetwork::BannerID)
        .Field("RewardedVideoId", &MobAdsNetwork::RewardedVideoId)
        .Field("PackageName", &MobAdsNetwork::PackageName)
        .Field("InterstitialIds", &MobAdsNetwork::InterstitialIds)
        .Field("bannerUsed", &MobAdsNetwork::bannerUsed)
        .Field("intersitialUsed", &MobAdsNetwork::intersitialUsed)
        .Field("rewardedAdUsed", &MobAdsNetwork::rewardedAdUsed)
        .Field("promotedStage", &MobAdsNetwork::promotedStage)
        .Field("lockedStageBanner", &MobAdsNetwork::lockedStageBanner)
        .Field("lockedStageInterstitial", &MobAdsNetwork::lockedStageInterstitial)
        .Method("InitializeAds", &MobAdsNetwork::InitializeAds)
        .Method("showBanner", &MobAdsNetwork::showBanner)
        .Method("HideBanner", &MobAdsNetwork::HideBanner)
        .Method("ShowInterstitial", &MobAdsNetwork::ShowInterstitial)
        .Method("RateUs", &MobAdsNetwork::RateUs);
}

}  // namespace game
