// The game's own adverts on the real scenes and templates say what is true for the player: a new
// player is told how to reach the Honey Cave, one who opened it that it is open.
#include <fstream>

#include "game/state/file_save_and_load.h"
#include "game/state/my_stage_data.h"
#include "tests/game/ads/ads_scene_fixture.h"

namespace game::testing {
namespace {

class HouseAdvertsTest : public AdsSceneTest {
  public:
    void SetUp() override {
        AdsSceneTest::SetUp();
        FileSaveAndLoad::ResetForTests();
        engine::Prefs::SetInt("ConsentSet", 0);  // no consent question over the menus
    }
    void TearDown() override {
        FileSaveAndLoad::ResetForTests();
        AdsSceneTest::TearDown();
    }
    /// Starts the ad service on the open scene and waits for its adverts.
    void StartAds() {
        MobAdsNetwork::instance->InitializeAds();
        GameManager::mobAdsInitialized = true;
        Run(1.5f);
        ASSERT_TRUE(MobAdsNetwork::interstitial && MobAdsNetwork::interstitial->IsLoaded());
    }
    /// The text of the element named `name` in the advert picture `root`.
    static std::string Words(engine::GameObject* root, const std::string& name) {
        if (!root) return "(no picture)";
        if (root->name == name)
            if (auto* t = root->GetComponent<engine::Text>()) return t->text;
        for (engine::Transform* child : root->transform().Children()) {
            std::string found = Words(&child->gameObject(), name);
            if (found != "(none)" && found != "(no picture)") return found;
        }
        return "(none)";
    }
    /// The interstitial's title, shown now and closed again.
    std::string InterstitialTitle() {
        MobAdsNetwork::instance->ShowInterstitial();
        std::string title = Words(network->fullScreenCreative(), "Title");
        network->CloseFullScreen();
        Run(1.0f);  // the next one loads
        return title;
    }
    std::string BannerHeadline() { return Words(network->bannerCreative(), "Headline"); }
    /// A save file of two stages with the second open or not, as an earlier run left it.
    void WriteSave(bool caveOpen) {
        std::vector<MyStageData> stages(2, MyStageData(10));
        stages[0].currentStageActive = true;
        stages[1].currentStageActive = caveOpen;
        auto bytes = EncodeStageData(stages);
        std::ofstream out(FileSaveAndLoad::SaveFilePath(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(HouseAdvertsTest, ANewPlayerIsToldHowToReachTheCaveNotThatItIsOpen) {
    Open("2. Main Selection Scene");  // a fresh install: the first save opens the Hills only
    StartAds();
    ASSERT_TRUE(MobAdsNetwork::bannerView->visible());
    EXPECT_EQ(BannerHeadline(), "Honey Cave ahead: finish the Hills!");
    EXPECT_EQ(InterstitialTitle(), "Honey Cave ahead!");
}

TEST_F(HouseAdvertsTest, APlayerWhoOpenedTheCaveIsToldItIsOpen) {
    Open("2. Main Selection Scene");
    StartAds();
    EXPECT_EQ(InterstitialTitle(), "Honey Cave ahead!");
    // The tenth level of the Hills is finished in this run: the stage records say the Cave is
    // open, and the next adverts say so (the banner once it comes up again).
    FileSaveAndLoad::myStageData.at(1).currentStageActive = true;
    EXPECT_EQ(InterstitialTitle(), "Honey Cave is open!");
    MobAdsNetwork::instance->HideBanner();
    Run(0.1f);
    MobAdsNetwork::instance->showBanner();
    EXPECT_EQ(BannerHeadline(), "New: the Honey Cave, ten sticky levels!");
}

TEST_F(HouseAdvertsTest, BeforeAnyStageIsLoadedTheSaveFileDecidesAndIsLeftAsItWas) {
    for (bool caveOpen : {false, true}) {
        SCOPED_TRACE(caveOpen ? "Cave open" : "Cave locked");
        FileSaveAndLoad::ResetForTests();
        WriteSave(caveOpen);
        std::ifstream before(FileSaveAndLoad::SaveFilePath(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
        Open("1. Main Menu Scene");  // a later start: the menu loads no stage records
        StartAds();
        ASSERT_TRUE(FileSaveAndLoad::myStageData.empty());
        EXPECT_EQ(InterstitialTitle(), caveOpen ? "Honey Cave is open!" : "Honey Cave ahead!");
        EXPECT_TRUE(FileSaveAndLoad::myStageData.empty());
        std::ifstream after(FileSaveAndLoad::SaveFilePath(), std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()),
                  bytes);
        engine->UnloadAll();  // the wrapper goes too: the next start makes its own
    }
}

}  // namespace
}  // namespace game::testing
