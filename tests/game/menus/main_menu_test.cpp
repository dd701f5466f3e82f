// The real main menu: the intro brings the buttons in and unlocks them; the music object is kept
// across scenes and replaced at each menu start; the first launch clears the game-wide arrays
// once; the store opens behind a 200-step loading panel; the links go to the device.
#include "game/menus/main_menu_script.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/prefs/prefs.h"
#include "game/menus/scene_numbers.h"
#include "tests/game/menus/menu_fixture.h"

namespace game::testing {
namespace {

class MainMenuTest : public MenuTest {
  protected:
    void OpenMenu() { Open(std::string(kSceneNames[kMainMenuScene])); }
    MainMenuScript& Menu() { return Get<MainMenuScript>("/Main Menu"); }
    bool Interactable(const std::string& path) { return Get<engine::Button>(path).interactable; }
    float Bar() { return Get<engine::Image>("/Menu Canvas/Loading Panel/Loading Bar/Fill").fillAmount; }
    static constexpr const char* kPlay = "/Menu Canvas/Play Button";
    static constexpr const char* kStore = "/Menu Canvas/Store Button";
};

TEST_F(MainMenuTest, TheIntroSlidesTheTitleAndButtonsInAndThenUnlocksThem) {
    OpenMenu();
    engine->Tick(1.0f / 60);
    EXPECT_FALSE(Interactable(kPlay));
    EXPECT_FALSE(Interactable(kStore));
    EXPECT_TRUE(engine::Device::ScreenKeptAwake());
    Run(0.4f);  // the title is down; the side buttons are on their way
    EXPECT_NEAR(At("/Title").transform().Position().y, 2.78f, 1e-3f);
    EXPECT_FALSE(Interactable(kStore));
    Run(0.4f);  // the side buttons are in and live; the play button grows
    EXPECT_NEAR(At(kStore).transform().Position().x, -6.51f, 1e-3f);
    EXPECT_TRUE(Interactable(kStore));
    EXPECT_TRUE(Interactable("/Menu Canvas/Rate Us Button"));
    EXPECT_TRUE(Interactable("/Menu Canvas/Privacy Button"));
    EXPECT_FALSE(Interactable(kPlay));
    Run(0.4f);
    EXPECT_TRUE(Interactable(kPlay));
    EXPECT_TRUE(Get<engine::Animator>(kPlay).enabled());
    EXPECT_TRUE(Get<engine::ParticleSystem>("/Falling Leaves").isPlaying());
    // The windmill turns at its set speed the whole time.
    EXPECT_NEAR(Get<engine::Rigidbody2D>("/Windmill Sails").AngularVelocity(), Menu().windMillSpeed, 1e-3f);
    EXPECT_NE(At("/Windmill Sails").transform().Rotation(), 0.0f);
}

TEST_F(MainMenuTest, TheMusicObjectIsKeptAcrossScenesAndReplacedAtEveryMenuStart) {
    OpenMenu();
    engine->Tick(1.0f / 60);
    engine::GameObject* first = MainMenuScript::bgMusic.get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GetComponent<engine::AudioSource>()->isPlaying());
    Open(std::string(kSceneNames[kMainSelectionScene]));
    engine->Tick(1.0f / 60);
    EXPECT_EQ(MainMenuScript::bgMusic.get(), first);  // survived the change of scene
    GameManager::musicState = false;
    OpenMenu();
    Run(0.1f);
    engine::GameObject* second = MainMenuScript::bgMusic.get();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    int kept = 0;
    engine->ForEachLoadedObject([&](engine::GameObject& o) { kept += o.name == "BGMusic"; });
    EXPECT_EQ(kept, 1);
    // Music off: it still plays, silently.
    auto* source = second->GetComponent<engine::AudioSource>();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->volume, 0.0f);
}

TEST_F(MainMenuTest, TheFirstLaunchClearsTheArraysOnceAndLaterLaunchesLeaveThem) {
    GameManager::isStageActive[1] = true;
    GameManager::starsObtainedInEachLevel[4] = 3;
    OpenMenu();
    engine->Tick(1.0f / 60);
    EXPECT_FALSE(GameManager::isStageActive[1]);
    EXPECT_EQ(GameManager::starsObtainedInEachLevel[4], 0);
    EXPECT_EQ(engine::Prefs::GetInt("ArrayInitialized"), 1);
    GameManager::isStageActive[1] = true;
    GameManager::starsObtainedInEachLevel[4] = 3;
    OpenMenu();
    engine->Tick(1.0f / 60);
    EXPECT_TRUE(GameManager::isStageActive[1]);
    EXPECT_EQ(GameManager::starsObtainedInEachLevel[4], 3);
}

TEST_F(MainMenuTest, TheStoreOpensBehindATwoHundredStepBarThatStartsFromNothingEachTime) {
    OpenMenu();
    Run(1.5f);
    for (int visit = 0; visit < 2; ++visit) {
        Click(kStore);
        EXPECT_FALSE(Interactable(kPlay));  // locked at once
        EXPECT_FALSE(Interactable("/Menu Canvas/Settings Button"));
        EXPECT_FALSE(GameManager::showAds);  // no network here
        for (int i = 0; i < 200 && !At("/Menu Canvas/Loading Panel").activeSelf(); ++i)
            engine->Tick(1.0f / 60);
        ASSERT_TRUE(At("/Menu Canvas/Loading Panel").activeSelf());
        EXPECT_TRUE(At("/Menu Canvas/Loading Panel/Loading Text").activeSelf());
        EXPECT_FALSE(At("/Menu Canvas/Loading Panel/Loading Ad Text").activeSelf());
        EXPECT_NEAR(Bar(), 0.005f, 1e-6f) << "visit " << visit;  // the first step, from 0
        int steps = 1;
        while (Bar() < 1 && steps < 400) {
            engine->Tick(1.0f / 60);
            ++steps;
        }
        EXPECT_EQ(steps, 200);
        EXPECT_TRUE(GameManager::isBannerHide);
        EXPECT_FALSE(At("/Menu Canvas/Store").activeSelf());
        Run(1.5f);  // 0.5 s, then the fade
        EXPECT_TRUE(At("/Menu Canvas/Store").activeSelf());
        EXPECT_FALSE(At("/Menu Canvas/Loading Panel").activeSelf());
        Click("/Menu Canvas/Store/Board/Back Button");
        EXPECT_FALSE(At("/Menu Canvas/Store").activeSelf());
        EXPECT_EQ(Bar(), 0.0f);
        EXPECT_TRUE(Interactable(kPlay));
        EXPECT_TRUE(Interactable(kStore));
    }
}

TEST_F(MainMenuTest, WithNetworkTheStorePanelShowsTheAdvertCaptionAndTheAdvertIsDueUntilHalf) {
    engine::Device::SetReachabilityOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    OpenMenu();
    Run(1.5f);
    Click(kStore);
    EXPECT_TRUE(GameManager::showAds);
    for (int i = 0; i < 200 && !At("/Menu Canvas/Loading Panel").activeSelf(); ++i) engine->Tick(1.0f / 60);
    EXPECT_TRUE(At("/Menu Canvas/Loading Panel/Loading Ad Text").activeSelf());
    EXPECT_FALSE(At("/Menu Canvas/Loading Panel/Loading Text").activeSelf());
    EXPECT_FALSE(GameManager::isBannerHide);
    while (GameManager::showAds && Bar() < 1) engine->Tick(1.0f / 60);
    EXPECT_NEAR(Bar(), 0.5f, 1e-4f);
}

TEST_F(MainMenuTest, PlayLocksTheMenuAndTheLinksGoToTheDevice) {
    OpenMenu();
    Run(1.5f);
    Click("/Menu Canvas/Rate Us Button");
    EXPECT_EQ(engine::Device::LastOpenedURL(), "market://details?id=" + Menu().rateUsLink);
    Click("/Menu Canvas/Website Button");
    EXPECT_EQ(engine::Device::LastOpenedURL(), Menu().websiteLink);
    Menu().cheerUpSounds.clear();  // an empty list plays nothing and is no fault
    Click(kPlay);
    EXPECT_FALSE(Interactable(kPlay));
    EXPECT_FALSE(Get<engine::Animator>(kPlay).enabled());
    EXPECT_EQ(At(kPlay).transform().LocalScale().x, 0.7f);
    EXPECT_FALSE(Interactable("/Menu Canvas/Rate Us Button"));
    // The play button's scene change: 0.8 s, the fade, then the loading screen.
    EXPECT_TRUE(RunUntilScene("LoadingScene", 1.7f));
}

}  // namespace
}  // namespace game::testing
