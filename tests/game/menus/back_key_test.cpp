// The back key on the real main menu: it closes the store, the privacy popup and the settings
// popup, does nothing on the store's loading panel and under the consent question, and asks
// "Leave the game?" only on the menu itself.
#include "engine/core/time.h"
#include "game/menus/setting_script.h"
#include "menu_fixture.h"

namespace game::testing {
namespace {

class BackKeyTest : public MenuTest {
  public:
    static constexpr const char* kQuitBox = "/Menu Canvas/Exit Pop Up/Exit Panel";

    /// Presses the back key and lets it go `held` frames later.
    void Back(int held = 2) {
        input->InjectKeyDown(engine::KeyCode::Escape);
        for (int i = 0; i < held; ++i) engine->Tick(1.0f / 60);
        input->InjectKeyUp(engine::KeyCode::Escape);
        engine->Tick(1.0f / 60);
    }
    bool QuitBoxUp() { return At(kQuitBox).activeInHierarchy(); }
    /// The main menu with its buttons in.
    void OpenMenu() {
        Open("1. Main Menu Scene");
        Run(4);
    }
};

TEST_F(BackKeyTest, OnTheMenuItselfItAsksToLeave) {
    OpenMenu();
    Back();
    EXPECT_TRUE(QuitBoxUp());
}

TEST_F(BackKeyTest, TheLoadingPanelKeepsItAndTheStoreClosesWithIt) {
    OpenMenu();
    Click("/Menu Canvas/Store Button");
    Run(1.5f);  // the loading panel is up
    ASSERT_TRUE(At("/Menu Canvas/Loading Panel").activeSelf());
    Back(10);
    EXPECT_FALSE(QuitBoxUp());
    EXPECT_TRUE(At("/Menu Canvas/Loading Panel").activeSelf());
    for (int i = 0; i < 8 * 60 && !At("/Menu Canvas/Store").activeSelf(); ++i) Run(1.0f / 60);
    ASSERT_TRUE(At("/Menu Canvas/Store").activeSelf());
    Run(1.5f);  // the fade-in

    // In the store the back key is the store's back button; held on, it does not go on to ask
    // to leave once the menu is back.
    Back(30);
    EXPECT_FALSE(At("/Menu Canvas/Store").activeSelf());
    EXPECT_FALSE(QuitBoxUp());
    EXPECT_TRUE(Get<engine::Button>("/Menu Canvas/Store Button").interactable);
    // A new press on the menu asks, as ever.
    Back();
    EXPECT_TRUE(QuitBoxUp());
}

TEST_F(BackKeyTest, APopupOverTheStoreTakesThePressBeforeTheStoreDoes) {
    OpenMenu();
    Click("/Menu Canvas/Store Button");
    for (int i = 0; i < 8 * 60 && !At("/Menu Canvas/Store").activeSelf(); ++i) Run(1.0f / 60);
    Run(1.5f);
    const std::string offer = "/Menu Canvas/Store/Free Coins Offer/Offer";
    Click("/Menu Canvas/Store/Board/Free Coins Button");
    ASSERT_TRUE(At(offer).activeInHierarchy());
    Back();  // "No, thanks": the offer closes, the store stays
    EXPECT_FALSE(At(offer).activeSelf());
    EXPECT_TRUE(At("/Menu Canvas/Store").activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    Back();
    EXPECT_FALSE(At("/Menu Canvas/Store").activeSelf());
    EXPECT_FALSE(QuitBoxUp());
}

TEST_F(BackKeyTest, ThePrivacyPopupClosesAndTheSettingsPopupResumes) {
    OpenMenu();
    Click("/Menu Canvas/Privacy Button");
    ASSERT_TRUE(At("/Ads/Privacy PopUp/Popup").activeSelf());
    Back(10);
    EXPECT_FALSE(At("/Ads/Privacy PopUp/Popup").activeSelf());
    EXPECT_FALSE(QuitBoxUp());
    EXPECT_TRUE(At("/Menu Canvas/Play Button").activeSelf());
    EXPECT_EQ(engine::Prefs::GetInt("Consent"), 1);

    Click("/Menu Canvas/Settings Button");
    auto& settings = Get<SettingScript>("/Menu Canvas/Settings Popup");
    ASSERT_TRUE(settings.settingPopUpEnabled);
    Back(10);
    EXPECT_FALSE(settings.settingPopUpEnabled);
    EXPECT_FALSE(QuitBoxUp());
    EXPECT_TRUE(At("/Menu Canvas/Play Button").activeSelf());
}

TEST_F(BackKeyTest, UnderTheConsentQuestionNothingHappensUntilItIsAnswered) {
    engine::Prefs::DeleteKey("ConsentSet");  // a first start: the question is up
    OpenMenu();
    ASSERT_TRUE(At("/Consent Panel/Consent").activeSelf());
    Back();
    EXPECT_FALSE(QuitBoxUp());
    // The privacy text over the question closes with the back key; the question stays.
    Click("/Consent Panel/Consent/Panel/Privacy Button");
    ASSERT_TRUE(At("/Consent Panel/Privacy").activeSelf());
    Back();
    EXPECT_FALSE(At("/Consent Panel/Privacy").activeSelf());
    EXPECT_TRUE(At("/Consent Panel/Consent").activeSelf());
    EXPECT_FALSE(QuitBoxUp());
    Click("/Consent Panel/Consent/Panel/Decline");
    Back();
    EXPECT_TRUE(QuitBoxUp());
}

}  // namespace
}  // namespace game::testing
