/*
 * Passes a panel's button presses on to the shared MobAdsNetwork instance and counts how its
 * rewarded videos turn out. Without an instance the ad calls do nothing. Missing counter texts are
 * skipped, while the counts themselves are still kept.
 */
#include "game/ads/ads_calling_script.h"

#include "engine/core/registry.h"
#include "game/ads/mob_ads_network.h"

namespace game {

void AdsCallingScript::InitializeAds() {
    if (MobAdsNetwork::instance) MobAdsNetwork::instance->InitializeAds();
    // Only the texts return to 0; the counts run on, so after 3 successes the next one shows 4.
    if (successCount) successCount->text = "0";
    if (failCOunt) failCOunt->text = "0";
}

void AdsCallingScript::ShowIntersitial() {
    if (MobAdsNetwork::instance) MobAdsNetwork::instance->ShowInterstitial();
}

void AdsCallingScript::ShowBanner() {
    if (MobAdsNetwork::instance) MobAdsNetwork::instance->showBanner();
}

void AdsCallingScript::HideBanner() {
    if (MobAdsNetwork::instance) MobAdsNetwork::instance->HideBanner();
}

void AdsCallingScript::ShowRewardedAd() {
    if (!MobAdsNetwork::instance) return;
    // The actions may run after this panel is destroyed, so they hold a reference and check it.
    auto self = SelfRef<AdsCallingScript>();
    MobAdsNetwork::instance->ShowRewardedAd(
        [self] {
            if (self) self->RewardSuccessfull();
        },
        [self] {
            if (self) self->RewardFailed();
        });
}

void AdsCallingScript::RewardSuccessfull() {
    ++success;
    if (successCount) successCount->text = std::to_string(success);
}

void AdsCallingScript::RewardFailed() {
    ++fails;
    if (failCOunt) failCOunt->text = std::to_string(fails);
}

// Content binds buttons by these exact strings, spelling included. The two reward counters are
// reached only through the actions above.
BRAMBLE_COMPONENT(AdsCallingScript) {
    r.Field("successCount", &AdsCallingScript::successCount)
        .Field("failCOunt", &AdsCallingScript::failCOunt)
        .Method("InitializeAds", &AdsCallingScript::InitializeAds)
        .Method("ShowIntersitial", &AdsCallingScript::ShowIntersitial)
        .Method("ShowBanner", &AdsCallingScript::ShowBanner)
        .Method("HideBanner", &AdsCallingScript::HideBanner)
        .Method("ShowRewardedAd", &AdsCallingScript::ShowRewardedAd);
}

}  // namespace game
