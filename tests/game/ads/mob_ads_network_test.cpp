// The ad service wrapper against the local ad network, time driven by the test.
#include "tests/game/ads/ads_fixture.h"

namespace game::testing {
namespace {

using engine::Log;

TEST_F(AdsTest, FirstWrapperWinsAndIsKeptAcrossLoads) {
    auto& first = Wrapper();
    // A second copy (a later scene's) destroys itself at creation; outside a frame, at once.
    auto& secondObject = e.CreateObject("MobAdsNetwork");
    const auto second = secondObject.SelfRef();
    secondObject.AddComponent<MobAdsNetwork>();  // gone on return: its reference must not be used
    EXPECT_FALSE(second);
    EXPECT_EQ(MobAdsNetwork::instance.get(), &first);
    EXPECT_EQ(first.gameObject().scene(), &e.KeptScene());
    Frames(1);
    EXPECT_EQ(MobAdsNetwork::instance.get(), &first);
    EXPECT_EQ(e.FindObjectsOfType<MobAdsNetwork>().size(), 1u);
    // Both were checked at creation: the package id is empty by default.
    EXPECT_EQ(std::count(Log::Captured().begin(), Log::Captured().end(),
                         std::string("Enter a valid package name in inspector view!")),
              2);
}

TEST_F(AdsTest, PackageNameIsLoggedAndRateUsOpensTheStorePage) {
    auto& o = e.CreateObject("MobAdsNetwork");
    o.SetActive(false);
    auto& w = o.AddComponent<MobAdsNetwork>();
    w.PackageName = "com.example.brambledash";
    o.SetActive(true);
    EXPECT_TRUE(Log::Saw("Package Name IS :com.example.brambledash"));
    w.RateUs();
    EXPECT_EQ(engine::Device::LastOpenedURL(), "market://details?id=com.example.brambledash");
}

TEST_F(AdsTest, InitializationLoadsEveryKindOnceAndStartsTheRotation) {
    auto& w = Wrapper();
    w.InitializeAds();
    EXPECT_FALSE(w.initialized);
    Frames(3);
    EXPECT_TRUE(w.initialized);
    EXPECT_EQ(w.interstitialCounter, 0);
    EXPECT_TRUE(network.pauseOnBackground());
    EXPECT_EQ(Requests().size(), 3u);
    Frames(6);
    EXPECT_TRUE(MobAdsNetwork::interstitial->IsLoaded());
    EXPECT_TRUE(MobAdsNetwork::rewardedAd->IsLoaded());
    EXPECT_TRUE(MobAdsNetwork::bannerView->visible());
    EXPECT_TRUE(Log::Saw("HandleAdLoaded event received"));
    EXPECT_TRUE(Log::Saw("HandleInterstitialLoaded event received"));
    EXPECT_TRUE(Log::Saw("RewardedAdLoaded event received"));
    w.InitializeAds();  // once initialized, a second call does nothing
    Frames(5);
    EXPECT_EQ(Requests().size(), 3u);
}

TEST_F(AdsTest, RequestsAreNonPersonalisedUnlessConsentIsOne) {
    struct Case {
        const char* name;
        std::optional<int> consentSet;
        bool npa;
    };
    for (const Case& c : {Case{"missing", std::nullopt, true}, Case{"declined", 0, true},
                          Case{"accepted", 1, false}, Case{"other value", 2, true}}) {
        SCOPED_TRACE(c.name);
        engine::Prefs::DeleteAll();
        if (c.consentSet) engine::Prefs::SetInt("ConsentSet", *c.consentSet);
        MobAdsNetwork w;
        auto request = w.CreateAdRequest();
        EXPECT_EQ(request.keywords, std::vector<std::string>{"game"});
        EXPECT_EQ(request.Extra("npa") != nullptr, c.npa);
        if (c.npa) {
            EXPECT_EQ(*request.Extra("npa"), "1");
        } else {
            EXPECT_TRUE(request.extras.empty());
        }
    }
}

TEST_F(AdsTest, HideBannerDuringTheLoadLeavesItHidden) {
    auto& w = Wrapper();
    w.InitializeAds();
    Frames(3);  // initialized: the banner is loading
    ASSERT_TRUE(MobAdsNetwork::bannerView);
    EXPECT_EQ(MobAdsNetwork::bannerView->state(), engine::ads::AdState::Loading);
    w.HideBanner();
    Frames(6);
    EXPECT_TRUE(Log::Saw("HandleAdLoaded event received"));
    EXPECT_FALSE(MobAdsNetwork::bannerView->visible());
    w.showBanner();
    EXPECT_TRUE(MobAdsNetwork::bannerView->visible());
}

TEST_F(AdsTest, ShowBannerBeforeInitializationWaitsForTheNextCall) {
    auto& w = Wrapper();
    w.bannerUsed = false;
    w.showBanner();
    EXPECT_FALSE(MobAdsNetwork::bannerView);
    InitializeAndLoad(w);
    Frames(10);
    EXPECT_FALSE(MobAdsNetwork::bannerView);  // nothing shows up by itself
    w.showBanner();
    Frames(6);
    ASSERT_TRUE(MobAdsNetwork::bannerView);
    EXPECT_TRUE(MobAdsNetwork::bannerView->visible());
}

TEST_F(AdsTest, InterstitialIdsRotateAsEachAdvertIsClosed) {
    auto& w = Wrapper({"inter-0", "inter-1", "inter-2"});
    InitializeAndLoad(w);
    for (int shown = 0; shown < 4; ++shown) {
        w.ShowInterstitial();
        Frames(1);
        ASSERT_NE(network.fullScreenAd(), nullptr) << "advert " << shown;
        network.CloseFullScreen();
        Frames(6);
    }
    EXPECT_EQ(InterstitialUnits(),
              (std::vector<std::string>{"inter-0", "inter-1", "inter-2", "inter-0", "inter-1"}));
    EXPECT_TRUE(Log::Saw("HandleInterstitialOpened event received"));
    EXPECT_TRUE(Log::Saw("HandleInterstitialClosed event received"));

    // An id past the end (or below 0) falls back to the rotation: the counter's next id.
    w.LoadInterstitial(7);
    w.LoadInterstitial(-1);
    auto units = InterstitialUnits();
    EXPECT_EQ(std::vector<std::string>(units.end() - 2, units.end()),
              (std::vector<std::string>{"inter-2", "inter-0"}));
}

TEST_F(AdsTest, ShowInterstitialWithNothingLoadedAndNoNetworkDoesNothing) {
    Offline();
    auto& w = Wrapper();
    InitializeAndLoad(w);  // every load fails offline
    EXPECT_TRUE(Log::SawPart("HandleInterstitialFailedToLoad event received with message: Network error"));
    size_t before = Requests().size();
    w.ShowInterstitial();
    Frames(10);
    EXPECT_EQ(Requests().size(), before);
    EXPECT_EQ(network.fullScreenAd(), nullptr);
    // With the network back, the next call starts a load but still shows nothing.
    engine::Device::SetReachabilityOverride(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    w.ShowInterstitial();
    EXPECT_EQ(Requests().size(), before + 1);
    EXPECT_EQ(network.fullScreenAd(), nullptr);
}

TEST_F(AdsTest, ShowRewardedAdWithNothingLoadedFailsAtOnceAndStartsALoad) {
    auto& w = Wrapper();
    w.rewardedAdUsed = false;  // nothing is loaded at initialization
    InitializeAndLoad(w);
    w.rewardedAdUsed = true;
    int success = 0, fail = 0;
    size_t before = Requests().size();
    w.ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
    EXPECT_EQ(fail, 1);  // at once, not at a later frame
    EXPECT_EQ(success, 0);
    EXPECT_EQ(Requests().size(), before + 1);
    EXPECT_FALSE(Log::Saw("Rewarded ad is not ready yet"));  // there was no video at all
    // Asked again while that video is still loading: the same, with the log line.
    w.ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
    EXPECT_EQ(fail, 2);
    EXPECT_TRUE(Log::Saw("Rewarded ad is not ready yet"));
}

TEST_F(AdsTest, WatchedVideoRunsOnlySuccessAndAClosedOneNeither) {
    auto& w = Wrapper();
    InitializeAndLoad(w);
    int success = 0, fail = 0;
    w.ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
    Frames(21);  // the whole 2 s video
    network.CloseFullScreen();
    Frames(1);
    EXPECT_EQ(success, 1);
    EXPECT_EQ(fail, 0);
    EXPECT_TRUE(Log::Saw("RewardedAdClosed event received"));

    Frames(6);  // the closed video was replaced by a new one, now loaded
    ASSERT_TRUE(MobAdsNetwork::rewardedAd->IsLoaded());
    w.ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
    Frames(5);
    network.CloseFullScreen();
    Frames(30);
    EXPECT_EQ(success, 1);
    EXPECT_EQ(fail, 0);
}

}  // namespace
}  // namespace game::testing
