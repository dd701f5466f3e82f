#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/ad_network.h"
#include "engine/ads/ad_request.h"
#include "engine/ads/banner.h"
#include "engine/ads/interstitial.h"
#include "engine/ads/rewarded_video.h"
#include "engine/core/component.h"

namespace game {

/// The banner state that callers asked for last.
enum class BannerStatusCustum { Show = 0, Hide = 1 };
/// A position choice for the banner; the banner is always created at the top.
enum class AMPosition { Top = 0, Bottom = 1 };

/// The game's one entry point to the ads service: a banner at the top of the screen, an
/// interstitial rotating over InterstitialIds and a rewarded video reporting to its caller.
/// The first one created lives for the whole run (kept across scene loads); later copies
/// destroy themselves. Everything, the ad events included, runs on the main thread: the ad
/// network delivers its events between frames.
class MobAdsNetwork : public engine::Component {
  public:
    /// The live wrapper (the first created); null before it and after the run ends.
    static inline engine::Ref<MobAdsNetwork> instance;
    /// The current banner, interstitial and rewarded video; none until first loaded.
    static inline std::shared_ptr<engine::ads::Banner> bannerView;
    static inline std::shared_ptr<engine::ads::Interstitial> interstitial;
    static inline std::shared_ptr<engine::ads::RewardedVideo> rewardedAd;

    std::string BannerID = engine::ads::kTestBannerId;           ///< banner unit id
    std::string RewardedVideoId = engine::ads::kTestRewardedId;  ///< rewarded-video unit id
    std::string PackageName;                                     ///< store package id, for RateUs
    std::vector<std::string> InterstitialIds{engine::ads::kTestInterstitialId};  ///< used in rotation
    int interstitialCounter = -1;  ///< index of the interstitial id in use; 0 once initialized
    bool initialized = false;      ///< the ads service reported its initialization complete
    bool bannerUsed = true;        ///< load a banner when initialization completes
    bool intersitialUsed = true;   ///< load an interstitial when initialization completes
    bool rewardedAdUsed = true;    ///< load a rewarded video at completion and on demand
    BannerStatusCustum bannerStatusCustum = BannerStatusCustum::Show;  ///< last banner request
    std::function<void()> successAction;  ///< the caller's reward action for the video in progress
    std::function<void()> failAction;     ///< the caller's action when no video can be shown
    /// The stage (0 = the first) that the game's own banner and interstitial announce as open.
    int promotedStage = 1;
    /// The creatives shown instead while the promoted stage is not open for this player: they
    /// tell how to reach it. Empty: the network's own creative whatever the player's progress.
    std::string lockedStageBanner, lockedStageInterstitial;

    /// First one wins and is kept across loads, and picks the creatives of the game's own
    /// adverts by the player's progress; later ones destroy their object. Then the package-name
    /// check.
    void Awake() override;
    /// The live wrapper clears `instance` and drops the adverts.
    void OnDestroy() override;

    /// Starts the ads service once; its completion loads the enabled kinds of advert.
    void InitializeAds();
    /// Asks for the banner to be visible; loads one first if there is none (once initialized).
    void showBanner();
    /// Asks for the banner to be hidden (also when it is still loading).
    void HideBanner();
    /// Shows the loaded interstitial, or starts loading the next one (with network).
    void ShowInterstitial();
    /// Moves to the next interstitial id in rotation and loads it.
    void LoadInterstitial();
    /// Loads interstitial id number `id`; an id outside the list falls back to the rotation.
    void LoadInterstitial(int id);
    /// Shows the rewarded video: `Success` runs when the reward is earned, `Fail` when no
    /// video can be shown.
    void ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail);
    /// Creates and loads a new rewarded video.
    void CreateAndLoadRewardedAd();
    /// Opens the game's store page.
    void RateUs();
    /// A new request: keyword "game", plus "npa" = "1" unless "ConsentSet" is 1.
    engine::ads::Request CreateAdRequest() const;

    // Banner events.
    void HandleAdLoaded();
    void HandleAdFailedToLoad(const std::string& message);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleAdLeftApplication();
    // Interstitial events.
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitialLeftApplication();
    // Rewarded-video events.
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const std::string& message);
    void OnSuccess();
    void HandleRewardedAdClosed();
    /// Unregisters the six rewarded-video handlers from the current video.
    void RemoveRewardedEvents();

  private:
    void OnInitializationComplete();
    void LoadBanner();
    void RegisterInterstitialEvents();
    void RegisterRewardedEvents();
    static bool DeviceHasNetwork();
};

}  // namespace game
