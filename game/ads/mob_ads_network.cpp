/*
 * Keeps one wrapper alive for the run and drives the ad service through it. InitializeAds starts
 * the service, and its completion loads the enabled kinds of advert; before that, the show methods
 * do not load anything. Each advert is created, given its handlers and then loaded with a fresh
 * request that reflects the stored consent. The handlers hold a Ref to the wrapper and do nothing
 * once it is gone. The adverts are static members, so only the live wrapper may release them.
 */
#include "game/ads/mob_ads_network.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/device/device.h"
#include "engine/prefs/prefs.h"
#include "game/ads/house_adverts.h"
#include "game/state/pref_keys.h"

namespace game {

using engine::Log;
namespace ads = engine::ads;

void MobAdsNetwork::Awake() {
    // A second copy is destroyed at once outside a frame: what the start-up check reads of it is
    // taken first.
    const std::string packageName = PackageName;
    // Single instance: the first wrapper wins and survives scene loads.
    if (!instance) {
        engine::Engine::Get().DontDestroyOnLoad(gameObject());
        instance = SelfRef<MobAdsNetwork>();
        // The network keeps this function, so it captures a Ref rather than a raw pointer. An
        // empty result leaves the choice of creative to the network.
        if (ads::AdNetwork* network = ads::AdNetwork::Current())
            network->creativePicker = [self = SelfRef<MobAdsNetwork>()](ads::AdKind kind) {
                return self ? house_adverts::CreativeFor(kind, *self) : std::string();
            };
    } else {
        engine::Engine::Get().Destroy(&gameObject());
    }
    // Start-up check.
    if (instance && instance->initialized) return;
    if (packageName.empty())
        Log::Error("Enter a valid package name in inspector view!");
    else
        Log::Info("Package Name IS :" + packageName);
}

void MobAdsNetwork::OnDestroy() {
    // A destroyed duplicate must stop here, or it would take down the adverts of the live wrapper.
    if (instance.get() != this) return;
    instance = nullptr;
    // The picker belongs to this wrapper, so it is removed with it.
    if (ads::AdNetwork* network = ads::AdNetwork::Current()) network->creativePicker = nullptr;
    if (bannerView) bannerView->Destroy();
    if (interstitial) interstitial->Destroy();
    bannerView = nullptr;
    interstitial = nullptr;
    rewardedAd = nullptr;
}

bool MobAdsNetwork::DeviceHasNetwork() {
    return engine::Device::Reachability() != engine::NetworkReachability::NotReachable;
}

void MobAdsNetwork::InitializeAds() {
    // The flag is set only on completion, so calls after that do nothing.
    if (initialized) return;
    ads::AdNetwork* network = ads::AdNetwork::Current();
    if (!network) {
        Log::Warning("Ads: no ad network is running");
        return;
    }
    // Not guarded against a second call before the first completes, as the service allows.
    network->Initialize([self = SelfRef<MobAdsNetwork>()] {
        if (self) self->OnInitializationComplete();
    });
}

void MobAdsNetwork::OnInitializationComplete() {
    initialized = true;
    // Loads id 0 directly, without moving the counter. The counter is set to 0 below, so the next
    // rotation step goes to id 1, or back to 0 if there is only one.
    if (intersitialUsed) LoadInterstitial(0);
    if (bannerUsed) LoadBanner();
    if (rewardedAdUsed) CreateAndLoadRewardedAd();
    interstitialCounter = 0;
    if (ads::AdNetwork* network = ads::AdNetwork::Current()) network->SetPauseOnBackground(true);
}

ads::Request MobAdsNetwork::CreateAdRequest() const {
    ads::RequestBuilder builder;
    builder.AddKeyword("game");
    // Consent is read anew for each request, so a changed choice applies from the next load on. A
    // stored 0 adds "npa"; a stored 1 leaves it out.
    if (engine::Prefs::GetInt(keys::ConsentSet) != 1) builder.AddExtra("npa", "1");
    return builder.Build();
}

// ---- banner ----------------------------------------------------------------------------------

void MobAdsNetwork::LoadBanner() {
    // The old banner is destroyed before its pointer is replaced, so that two do not exist side by
    // side.
    if (bannerView) bannerView->Destroy();
    bannerView = std::make_shared<ads::Banner>(BannerID, ads::BannerSize::Smart, ads::BannerPosition::Top);
    auto self = SelfRef<MobAdsNetwork>();
    ads::AdHandlers h;
    h.loaded = [self] {
        if (self) self->HandleAdLoaded();
    };
    h.failedToLoad = [self](const std::string& m) {
        if (self) self->HandleAdFailedToLoad(m);
    };
    h.opening = [self] {
        if (self) self->HandleAdOpened();
    };
    h.closed = [self] {
        if (self) self->HandleAdClosed();
    };
    h.leftApplication = [self] {
        if (self) self->HandleAdLeftApplication();
    };
    // The handlers are set before Load, so no event of the load can arrive without them.
    bannerView->SetHandlers(std::move(h));
    bannerView->Load(CreateAdRequest());
}

void MobAdsNetwork::showBanner() {
    // The wish is recorded first, even if there is no banner yet to act on.
    bannerStatusCustum = BannerStatusCustum::Show;
    if (!bannerView) {
        // Before initialization nothing is loaded here; completion loads the banner if bannerUsed
        // is set.
        if (initialized) LoadBanner();
        return;
    }
    bannerView->Show();
}

void MobAdsNetwork::HideBanner() {
    bannerStatusCustum = BannerStatusCustum::Hide;
    if (bannerView) bannerView->Hide();
}

// ---- interstitial ----------------------------------------------------------------------------

void MobAdsNetwork::LoadInterstitial(int id) {
    if (InterstitialIds.empty()) {
        Log::Warning("Ads: InterstitialIds is empty; no interstitial is loaded");
        return;
    }
    // A negative id is as far outside the list as one past its end.
    if (id < 0 || static_cast<size_t>(id) >= InterstitialIds.size()) {
        // The overload without an id picks an index inside the list, which is not empty here, so
        // the two overloads do not call each other endlessly.
        LoadInterstitial();
        return;
    }
    // Only one interstitial is kept: the previous one is destroyed, and the new one gets its
    // handlers before it loads.
    if (interstitial) interstitial->Destroy();
    interstitial = std::make_shared<ads::Interstitial>(InterstitialIds[static_cast<size_t>(id)]);
    RegisterInterstitialEvents();
    interstitial->Load(CreateAdRequest());
}

void MobAdsNetwork::LoadInterstitial() {
    if (InterstitialIds.empty()) {
        Log::Warning("Ads: InterstitialIds is empty; no interstitial is loaded");
        return;
    }
    // Steps to the next id and wraps at the end: with three ids and the counter at 2 it becomes 3,
    // which is outside the list, so 0 is loaded. With a single id this is 0 each time.
    ++interstitialCounter;
    if (interstitialCounter < 0 || static_cast<size_t>(interstitialCounter) >= InterstitialIds.size())
        interstitialCounter = 0;
    LoadInterstitial(interstitialCounter);
}

// Works on the current interstitial, so it must be created first.
void MobAdsNetwork::RegisterInterstitialEvents() {
    auto self = SelfRef<MobAdsNetwork>();
    ads::AdHandlers h;
    h.loaded = [self] {
        if (self) self->HandleInterstitialLoaded();
    };
    h.failedToLoad = [self](const std::string& m) {
        if (self) self->HandleInterstitialFailedToLoad(m);
    };
    h.opening = [self] {
        if (self) self->HandleInterstitialOpened();
    };
    h.closed = [self] {
        if (self) self->HandleInterstitialClosed();
    };
    h.leftApplication = [self] {
        if (self) self->HandleInterstitialLeftApplication();
    };
    interstitial->SetHandlers(std::move(h));
}

void MobAdsNetwork::ShowInterstitial() {
    if (interstitial && interstitial->IsLoaded()) {
        interstitial->Show();
        return;
    }
    // Nothing is shown by this call when no interstitial is ready; it only starts a load, and the
    // caller gets no notice.
    if (DeviceHasNetwork() && initialized) LoadInterstitial();
}

// ---- rewarded video --------------------------------------------------------------------------

void MobAdsNetwork::CreateAndLoadRewardedAd() {
    // The previous video is dropped, not destroyed.
    rewardedAd = std::make_shared<ads::RewardedVideo>(RewardedVideoId);
    // Handlers come first and Load second, so an early event still finds its handler.
    RegisterRewardedEvents();
    rewardedAd->Load(CreateAdRequest());
}

// Needs rewardedAd to be set already. Earning the reward and closing the video are separate events
// with separate handlers.
void MobAdsNetwork::RegisterRewardedEvents() {
    auto self = SelfRef<MobAdsNetwork>();
    ads::AdHandlers h;
    h.loaded = [self] {
        if (self) self->HandleRewardedAdLoaded();
    };
    h.failedToLoad = [self](const std::string& m) {
        if (self) self->HandleRewardedAdFailedToLoad(m);
    };
    h.opening = [self] {
        if (self) self->HandleRewardedAdOpening();
    };
    h.failedToShow = [self](const std::string& m) {
        if (self) self->HandleRewardedAdFailedToShow(m);
    };
    h.earnedReward = [self] {
        if (self) self->OnSuccess();
    };
    h.closed = [self] {
        if (self) self->HandleRewardedAdClosed();
    };
    rewardedAd->SetHandlers(std::move(h));
}

void MobAdsNetwork::RemoveRewardedEvents() {
    // The video itself is kept; only its handlers go.
    if (rewardedAd) rewardedAd->ClearHandlers();
}

void MobAdsNetwork::ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail) {
    // The new actions replace the stored ones before anything is shown, so events of this video
    // find the actions of this caller.
    successAction = std::move(Success);
    failAction = std::move(Fail);
    if (rewardedAd && rewardedAd->IsLoaded()) {
        rewardedAd->Show();
        return;
    }
    // Read before the line below, which may create a video and so make the pointer non-null. The
    // closing message is then logged only if a video already existed but was not loaded.
    bool existed = rewardedAd != nullptr;
    // A new video may start loading here, but it does not serve this request: the fail action
    // still runs right away, and the caller has to ask again later.
    if (DeviceHasNetwork() && initialized && rewardedAdUsed) CreateAndLoadRewardedAd();
    // A copy: the action may start another offer, which replaces the stored actions.
    if (auto fail = failAction) fail();
    if (existed) Log::Info("Rewarded ad is not ready yet");
}

void MobAdsNetwork::RateUs() {
    // The market scheme is handled by the store app on Android.
    engine::Device::OpenURL("market://details?id=" + PackageName);
}

}  // namespace game
