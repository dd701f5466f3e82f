// The loading screen's adverts on the real scene: the banner at start and one interstitial at
// half.
#include "game/menus/loading_scene.h"
#include "game/menus/scene_numbers.h"
#include "tests/game/ads/ads_scene_fixture.h"

namespace game::testing {
namespace {

class LoadingAdsTest : public AdsSceneTest {
  public:
    /// The ad service started (on the stage selection, which keeps the banner) and loaded.
    void StartAds() {
        Open("2. Main Selection Scene");
        MobAdsNetwork::instance->InitializeAds();
        GameManager::mobAdsInitialized = true;
        Run(1.0f);
    }
    void OpenLoading() {
        LoadingScene::SceneNumber = -1;  // nothing after it: the screen stays at 100 %
        Open("LoadingScene");
        engine->Tick(1.0f / 60);
    }
};

TEST_F(LoadingAdsTest, TheInterstitialIsAskedForOnceWhenOneFrameJumpsFromBelowHalfToFull) {
    StartAds();
    ASSERT_TRUE(MobAdsNetwork::interstitial->IsLoaded());
    engine->clock().maximumDeltaTime = 10;
    GameManager::showAds = true;
    OpenLoading();
    engine->Tick(2.0f);  // 40 %
    EXPECT_EQ(network->fullScreenAd(), nullptr);
    EXPECT_FALSE(engine::Log::Saw(".....................Loading The Desired Scene....................."));
    engine->Tick(5.0f);  // full in one frame: the advert is asked for in it
    EXPECT_EQ(network->fullScreenAd(), MobAdsNetwork::interstitial.get());
    EXPECT_FALSE(GameManager::showAds);
    EXPECT_FALSE(engine::Log::Saw(".....................Loading The Desired Scene....................."));
    // The advert holds the screen: the target is asked for in the first frame after it closes.
    engine->Tick(1.0f / 60);
    EXPECT_FALSE(engine::Log::Saw(".....................Loading The Desired Scene....................."));
    network->CloseFullScreen();
    engine->Tick(1.0f / 60);
    EXPECT_TRUE(engine::Log::Saw(".....................Loading The Desired Scene....................."));
    // The next interstitial loads, and the loading screen asks for none again.
    Run(1.0f);
    ASSERT_TRUE(MobAdsNetwork::interstitial->IsLoaded());
    Run(3.0f);
    EXPECT_EQ(network->fullScreenAd(), nullptr);
}

TEST_F(LoadingAdsTest, WithoutShowAdsNoInterstitialIsShown) {
    StartAds();
    GameManager::showAds = false;
    OpenLoading();
    Run(6.0f);
    EXPECT_EQ(network->fullScreenAd(), nullptr);
    EXPECT_TRUE(At("/Canvas/Loading Text").activeSelf());
}

TEST_F(LoadingAdsTest, TheBannerComesBackAtStartOnlyOnceTheServiceWasStarted) {
    StartAds();
    MobAdsNetwork::instance->HideBanner();
    GameManager::isBannerHide = true;
    GameManager::mobAdsInitialized = false;
    OpenLoading();
    EXPECT_FALSE(MobAdsNetwork::bannerView->visible());
    EXPECT_TRUE(GameManager::isBannerHide);
    GameManager::mobAdsInitialized = true;
    OpenLoading();
    EXPECT_TRUE(MobAdsNetwork::bannerView->visible());
    EXPECT_FALSE(GameManager::isBannerHide);
}

}  // namespace
}  // namespace game::testing
