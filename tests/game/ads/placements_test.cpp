// Ad placements on the real scenes: the banner from scene to scene, the privacy popup, the
// free-coins offer, and the offer in the main menu's store.
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "game/ads/ads_script.h"
#include "game/ads/rewarded_video_script.h"
#include "game/menus/store_script.h"
#include "tests/game/ads/ads_scene_fixture.h"

namespace game::testing {
namespace {

constexpr const char* kMainMenu = "1. Main Menu Scene";
constexpr const char* kStageSelection = "2. Main Selection Scene";

/// Entry `index` of a price list of the store panel's StoreScript, as the content holds it.
int StorePrice(const std::string& list, size_t index) {
    std::ifstream in(BRAMBLE_SOURCE_DIR "/content/templates/Store Panel.json");
    const nlohmann::json panel = nlohmann::json::parse(in);
    for (const auto& c : panel.at("components"))
        if (c.value("type", "") == "StoreScript") return c.at(list).at(index).get<int>();
    ADD_FAILURE() << "no StoreScript on the store panel";
    return 0;
}

bool BannerVisible() {
    return MobAdsNetwork::bannerView && MobAdsNetwork::bannerView->visible();
}

TEST_F(AdsSceneTest, ASceneWithoutTheBannerHidesItAndTheNextSceneWithItShowsItAgain) {
    Open(kMainMenu);  // showBannerAd false: the banner loading at start stays hidden
    Run(1.0f);
    ASSERT_TRUE(MobAdsNetwork::bannerView);
    EXPECT_FALSE(BannerVisible());
    EXPECT_TRUE(GameManager::isBannerHide);
    Open(kStageSelection);  // showBannerAd true
    Run(0.1f);
    EXPECT_TRUE(BannerVisible());
    EXPECT_FALSE(GameManager::isBannerHide);
    Open(kMainMenu);
    Run(0.1f);
    EXPECT_FALSE(BannerVisible());
    // Shown only by a scene that wants it while it is hidden: a caller's show in between stays.
    MobAdsNetwork::instance->showBanner();
    GameManager::isBannerHide = false;
    Open(kStageSelection);
    Run(0.1f);
    EXPECT_TRUE(BannerVisible());
}

TEST_F(AdsSceneTest, TheMainMenuNeverDrawsTheBannerThatTheSceneBeforeItShowed) {
    Open(kMainMenu);
    Run(1.0f);
    Open(kStageSelection);
    Run(0.5f);
    ASSERT_TRUE(BannerVisible());
    engine::GameObject* shown = network->bannerCreative();
    ASSERT_NE(shown, nullptr);  // its picture is up
    ASSERT_TRUE(shown->activeInHierarchy());
    engine::Ref<engine::GameObject> picture = shown->SelfRef();
    Open(kMainMenu);
    // The menu's first frame hides the banner before anything is drawn, and its picture is off
    // the screen from that frame on, not a frame later.
    for (int frame = 0; frame < 3; ++frame) {
        engine->Tick(1.0f / 60);
        EXPECT_TRUE(!picture || !picture->activeInHierarchy()) << "frame " << frame;
    }
    EXPECT_FALSE(picture) << "the picture is not removed";
    EXPECT_FALSE(BannerVisible());
}

TEST_F(AdsSceneTest, AcknowledgedPrivacyPopupLeavesOtherSoundsAtHalfVolume) {
    Open(kMainMenu);
    Run(0.05f);
    auto volumeOf = [&](const char* name) {
        auto& source = engine->CreateObject(name).AddComponent<engine::AudioSource>();
        source.volume = 1;
        return &source;
    };
    engine::AudioSource* music = volumeOf("BGMusic");
    engine::AudioSource* player = volumeOf("SoundManager");
    engine::AudioSource* birds = volumeOf("Birds");
    auto& ads = Get<AdsScript>("/Ads");
    ads.PrivacyPolicyButtonPressed();
    EXPECT_TRUE(At("/Ads/Privacy PopUp/Popup").activeSelf());
    Click("/Ads/Privacy PopUp/Popup/Panel/OK");
    EXPECT_FALSE(At("/Ads/Privacy PopUp/Popup").activeSelf());
    EXPECT_EQ(engine::Prefs::GetInt("Consent"), 1);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(birds->volume, 0.5f);
    EXPECT_EQ(music->volume, 1);
    EXPECT_EQ(player->volume, 1);
}

TEST_F(AdsSceneTest, AMenuButtonHiddenAtTheStartStaysHiddenAfterThePopup) {
    engine::Prefs::SetInt("ConsentSet", 1);
    Open(kMainMenu);
    At("/Menu Canvas/Rate Us Button").SetActive(false);  // hidden before the placement starts
    Run(0.05f);
    // "Consent" 0 without the automatic popup: the other buttons are back at once.
    EXPECT_TRUE(At("/Menu Canvas/Store Button").activeSelf());
    EXPECT_FALSE(At("/Menu Canvas/Rate Us Button").activeSelf());
    Run(1.5f);  // the buttons' intro
    Click("/Menu Canvas/Privacy Button");
    EXPECT_TRUE(At("/Ads/Privacy PopUp/Popup").activeSelf());
    EXPECT_FALSE(At("/Menu Canvas/Store Button").activeSelf());
    EXPECT_FALSE(At("/Menu Canvas/Website Button").activeSelf());
    Click("/Ads/Privacy PopUp/Popup/Panel/OK");
    EXPECT_TRUE(At("/Menu Canvas/Store Button").activeSelf());
    EXPECT_TRUE(At("/Menu Canvas/Website Button").activeSelf());
    EXPECT_FALSE(At("/Menu Canvas/Rate Us Button").activeSelf());
}

TEST_F(AdsSceneTest, TheAutomaticPopupWaitsASecondThenStopsTimeAndMutesTheOtherSounds) {
    GameManager::showPopUp = true;
    Open(kMainMenu);
    auto& birds = engine->CreateObject("Birds").AddComponent<engine::AudioSource>();
    Run(0.9f);
    EXPECT_FALSE(At("/Ads/Privacy PopUp/Popup").activeSelf());
    Run(0.2f);
    EXPECT_TRUE(At("/Ads/Privacy PopUp/Popup").activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(birds.volume, 0);
    Click("/Ads/Privacy PopUp/Popup/Panel/OK");
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(birds.volume, 0.5f);
}

TEST_F(AdsSceneTest, TheStoresFreeCoinsButtonRewardsAndAPurchaseAfterwardsKeepsTheReward) {
    engine::Prefs::SetInt("ConsentSet", 1);  // no consent panel
    engine::Prefs::SetInt("Magnet", 2);      // magnet level 1 is offered
    engine::Prefs::SetInt("ExperienceLevel", 30);
    // Too few coins for it without the reward of 100, enough with it.
    const int price = StorePrice("magnetPrice", 1), before = price - 50;
    ASSERT_GE(before, 0);
    engine::Prefs::SetInt("TotalCoins", before);
    Open(kMainMenu);
    Run(1.5f);  // the ad service is up, its video loaded, the menu's buttons in
    Click("/Menu Canvas/Store Button");
    // With network the loading panel shows an interstitial at half; it waits until the player
    // closes it.
    for (int i = 0; i < 6 * 60 && !network->fullScreenAd(); ++i) Run(1.0f / 60);
    ASSERT_NE(network->fullScreenAd(), nullptr);
    Run(3.0f);
    EXPECT_FALSE(At("/Menu Canvas/Store").activeSelf());
    network->CloseFullScreen();
    for (int i = 0; i < 6 * 60 && !At("/Menu Canvas/Store").activeSelf(); ++i) Run(1.0f / 60);  // loading
    ASSERT_TRUE(At("/Menu Canvas/Store").activeInHierarchy());
    Run(1.5f);  // the fade
    const std::string panel = "/Menu Canvas/Store";
    auto& shop = Get<StoreScript>(panel);
    ASSERT_EQ(shop.magnetPrice[1], price);
    EXPECT_EQ(TextOf(panel + "/Board/Coin Panel/Value"), std::to_string(before));
    EXPECT_EQ(TextOf(panel + "/Board/Free Coins Button/Label"), "Free coins");
    auto& freeCoins = Get<engine::Button>(panel + "/Board/Free Coins Button");

    Click(panel + "/Board/Free Coins Button");  // a real press: nothing lies over the button
    EXPECT_TRUE(At(panel + "/Free Coins Offer/Offer").activeInHierarchy());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_FALSE(freeCoins.interactable);
    Click(panel + "/Free Coins Offer/Offer/Panel/Watch");
    ASSERT_NE(network->fullScreenAd(), nullptr);
    Run(5.2f);  // the whole video
    network->CloseFullScreen();
    Run(0.1f);
    EXPECT_EQ(engine::Prefs::GetInt("TotalCoins"), before + 100);
    EXPECT_EQ(shop.totalCoins, before + 100);
    EXPECT_EQ(TextOf(panel + "/Board/Coin Panel/Value"), std::to_string(before + 100));
    EXPECT_FALSE(At(panel + "/Free Coins Offer/Offer").activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(freeCoins.interactable);

    Click(panel + "/Board/Items Tab");
    shop.items().at(0)->buyButton->Click();  // magnet level 1
    EXPECT_FALSE(At(panel + "/Coin Pop Up").activeSelf());
    EXPECT_EQ(engine::Prefs::GetInt("magnet1"), 1);
    EXPECT_EQ(engine::Prefs::GetInt("TotalCoins"), 50);  // price - 50 + 100 - price
    EXPECT_EQ(TextOf(panel + "/Board/Coin Panel/Value"), "50");
}

/// The free-coins offer copied into the main menu, with one offer button.
class OfferTest : public AdsSceneTest {
  public:
    void SetUp() override {
        AdsSceneTest::SetUp();
        engine::Prefs::SetInt("ConsentSet", 1);  // a choice from an earlier start: no consent panel
        Open(kMainMenu);
        Run(1.0f);  // the ad service is up and its video loaded
        auto t = engine::Assets::Load<engine::Template>("Free Coins Offer");
        ASSERT_TRUE(t);
        engine::GameObject* root = engine->Instantiate(*t, {0, 0, 0});
        ASSERT_TRUE(root);
        offer = root->GetComponent<RewardedVideoScript>();
        auto& b = engine->CreateObject("Free Coins Button").AddComponent<engine::Button>();
        offer->videoAdButton = {b.SelfRef<engine::Button>()};
        button = &b;
        engine::Prefs::SetInt("TotalCoins", 40);
        Run(0.05f);
    }
    bool Shown(const char* popup) { return At(std::string("/Free Coins Offer/") + popup).activeSelf(); }

    RewardedVideoScript* offer = nullptr;
    engine::Button* button = nullptr;
};

TEST_F(OfferTest, WithoutNetworkTheNoInternetPopupShowsAndItsOkRestoresTimeAndButtons) {
    offer->VideoAdButtonPressed(0);
    EXPECT_TRUE(Shown("Offer"));
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_FALSE(button->interactable);
    engine::Device::SetReachabilityOverride(engine::NetworkReachability::NotReachable);
    Click("/Free Coins Offer/Offer/Panel/Watch");
    EXPECT_FALSE(Shown("Offer"));
    EXPECT_TRUE(Shown("No Internet"));
    Click("/Free Coins Offer/No Internet/Panel/OK");
    EXPECT_FALSE(Shown("No Internet"));
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(button->interactable);
    EXPECT_EQ(engine::Prefs::GetInt("TotalCoins"), 40);
}

TEST_F(OfferTest, AWatchedVideoAddsTheCoinsAndGivesTimeAndButtonsBack) {
    EXPECT_EQ(TextOf("/Free Coins Offer/Offer/Panel/Body"), "Watch a short video and get 100 coins.");
    offer->VideoAdButtonPressed(0);
    Click("/Free Coins Offer/Offer/Panel/Watch");
    ASSERT_NE(network->fullScreenAd(), nullptr);
    int heard = 0;
    offer->onRewardGranted.AddListener([&] { heard += engine::Prefs::GetInt("TotalCoins"); });
    Run(5.2f);  // the whole video, in real time while the game is stopped
    EXPECT_EQ(engine::Prefs::GetInt("TotalCoins"), 140);
    EXPECT_EQ(heard, 140);  // told once, after the coins were added
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(button->interactable);
    EXPECT_FALSE(Shown("Offer"));
    network->CloseFullScreen();
    Run(0.1f);
    EXPECT_EQ(engine::Prefs::GetInt("TotalCoins"), 140);  // closing adds nothing more
}

TEST_F(OfferTest, AVideoClosedEarlyGrantsNothingAndLeavesTheOfferOpen) {
    offer->VideoAdButtonPressed(0);
    Click("/Free Coins Offer/Offer/Panel/Watch");
    Run(1.0f);
    network->CloseFullScreen();
    Run(6.0f);
    EXPECT_EQ(engine::Prefs::GetInt("TotalCoins"), 40);
    EXPECT_TRUE(Shown("Offer"));
    Click("/Free Coins Offer/Offer/Panel/No");
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(button->interactable);
}

TEST_F(OfferTest, NoVideoReadyShowsTheNotAvailablePopup) {
    MobAdsNetwork::rewardedAd = nullptr;
    offer->VideoAdButtonPressed(0);
    Click("/Free Coins Offer/Offer/Panel/Watch");
    EXPECT_TRUE(Shown("Not Available"));
    Click("/Free Coins Offer/Not Available/Panel/OK");
    EXPECT_FALSE(Shown("Not Available"));
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(button->interactable);
    EXPECT_EQ(engine::Prefs::GetInt("TotalCoins"), 40);
}

}  // namespace
}  // namespace game::testing
