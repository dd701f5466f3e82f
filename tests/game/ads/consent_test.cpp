// Consent on the real main menu: the consent panel, "ConsentSet" at every start, and what the
// ad requests carry afterwards.
#include "game/ads/ads_script.h"
#include "game/ads/concent_and_policy.h"
#include "tests/game/ads/ads_scene_fixture.h"

namespace game::testing {
namespace {

constexpr const char* kMainMenu = "1. Main Menu Scene";

TEST_F(AdsSceneTest, FirstStartShowsTheConsentPanelAndAcceptMakesLaterRequestsPersonalised) {
    Open(kMainMenu);
    Run(0.1f);
    EXPECT_TRUE(At("/Consent Panel/Consent").activeInHierarchy());
    Run(1.0f);  // the ad service started with the menu: its first loads are non-personalised
    ASSERT_TRUE(MobAdsNetwork::instance && MobAdsNetwork::instance->initialized);
    EXPECT_TRUE(AnyNonPersonalised(RequestsSince()));

    Click("/Consent Panel/Consent/Panel/Accept");
    EXPECT_EQ(engine::Prefs::GetInt("ConsentSet"), 1);
    EXPECT_FALSE(At("/Consent Panel/Consent").activeSelf());
    size_t mark = engine::Log::Captured().size();
    MobAdsNetwork::instance->LoadInterstitial();
    MobAdsNetwork::instance->CreateAndLoadRewardedAd();
    auto after = RequestsSince(mark);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_FALSE(AnyNonPersonalised(after));

    // The next main-menu start with network goes back to non-personalised, and the stored
    // choice keeps the panel away.
    Open(kMainMenu);
    Run(0.1f);
    EXPECT_EQ(engine::Prefs::GetInt("ConsentSet"), 0);
    EXPECT_FALSE(At("/Consent Panel/Consent").activeSelf());
    mark = engine::Log::Captured().size();
    MobAdsNetwork::instance->LoadInterstitial();
    EXPECT_TRUE(AnyNonPersonalised(RequestsSince(mark)));
}

TEST_F(AdsSceneTest, EveryMainMenuStartWithNetworkStoresConsentSetZero) {
    struct Case {
        const char* name;
        bool online;
        int stored;
        int expected;
    };
    for (const Case& c :
         {Case{"accepted before, online", true, 1, 0}, Case{"declined before, online", true, 0, 0},
          Case{"accepted before, offline", false, 1, 1}}) {
        SCOPED_TRACE(c.name);
        engine::Prefs::SetInt("ConsentSet", c.stored);
        engine::Device::SetReachabilityOverride(
            c.online ? engine::NetworkReachability::ReachableViaCarrierDataNetwork
                     : engine::NetworkReachability::NotReachable);
        GameManager::mobAdsInitialized = false;
        Open(kMainMenu);
        Run(0.05f);
        EXPECT_EQ(engine::Prefs::GetInt("ConsentSet"), c.expected);
        EXPECT_EQ(GameManager::mobAdsInitialized, c.online);
        EXPECT_EQ(GameManager::showAds, c.online && Get<AdsScript>("/Ads").showInterstitialAd);
    }
}

TEST_F(AdsSceneTest, WithoutNetworkNoAdvertIsRequestedAndTheChoiceStillStartsTheService) {
    engine::Device::SetReachabilityOverride(engine::NetworkReachability::NotReachable);
    Open(kMainMenu);
    Run(1.0f);
    EXPECT_TRUE(RequestsSince().empty());
    EXPECT_TRUE(At("/Consent Panel/Consent").activeSelf());
    Click("/Consent Panel/Consent/Panel/Decline");
    EXPECT_EQ(engine::Prefs::GetInt("ConsentSet"), 0);
    Run(1.0f);
    // The choice starts the ad service; offline, each of its loads fails on the device.
    EXPECT_TRUE(RequestsSince().empty());
    EXPECT_TRUE(
        engine::Log::SawPart("HandleInterstitialFailedToLoad event received with message: Network error"));
}

TEST_F(AdsSceneTest, ThePrivacyPolicyOpensAndClosesFromTheConsentPanel) {
    Open(kMainMenu);
    Run(0.05f);
    EXPECT_FALSE(At("/Consent Panel/Privacy").activeSelf());
    Click("/Consent Panel/Consent/Panel/Privacy Button");
    EXPECT_TRUE(At("/Consent Panel/Privacy").activeSelf());
    Click("/Consent Panel/Privacy/Panel/OK");
    EXPECT_FALSE(At("/Consent Panel/Privacy").activeSelf());
    EXPECT_TRUE(At("/Consent Panel/Consent").activeSelf());  // still waiting for a choice
}

}  // namespace
}  // namespace game::testing
