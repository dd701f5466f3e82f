// The settings popup as the real scenes hold it: the level's settings button pauses the run and
// leaving the app opens it; the main menu's opens it over the menu.
#include "engine/core/time.h"
#include "game/menus/setting_script.h"
#include "menu_fixture.h"

namespace game::testing {
namespace {

class SettingsInScenesTest : public MenuTest {};

TEST_F(SettingsInScenesTest, TheLevelsSettingsButtonPausesAndLeavingTheAppDoesTheSame) {
    engine::Prefs::SetInt("ShowTutorial", 1);
    Open("4. Vizar Ezev Level Scene");
    Run(1.5f);
    auto& settings = Get<SettingScript>("/HUD/Settings Popup");
    Click("/HUD/Settings Button");
    EXPECT_TRUE(settings.settingPopUpEnabled);
    EXPECT_TRUE(At("/HUD/Settings Popup/Popup").activeSelf());
    EXPECT_FALSE(At("/HUD/Settings Button").activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    double paused = engine->clock().time;
    Run(0.5f);
    EXPECT_EQ(engine->clock().time, paused);
    Click("/HUD/Settings Popup/Popup/Panel/Play Button");
    EXPECT_FALSE(settings.settingPopUpEnabled);
    EXPECT_TRUE(At("/HUD/Settings Button").activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    // The window loses the focus mid-run: the popup opens and the run waits.
    input->InjectFocus(false);
    Run(0.1f);
    EXPECT_TRUE(settings.settingPopUpEnabled);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    Click("/HUD/Settings Popup/Popup/Panel/Cross Button");
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(SettingsInScenesTest, TheMenusSettingsButtonOpensThePopupOverTheMenu) {
    Open("1. Main Menu Scene");
    Run(4);
    Click("/Menu Canvas/Settings Button");
    EXPECT_TRUE(Get<SettingScript>("/Menu Canvas/Settings Popup").settingPopUpEnabled);
    EXPECT_FALSE(At("/Menu Canvas/Play Button").activeSelf());
    Click("/Menu Canvas/Settings Popup/Popup/Panel/Cross Button");
    EXPECT_TRUE(At("/Menu Canvas/Play Button").activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(SettingsInScenesTest, MenuThenResumeStillGoesHomeAndNothingInThePopupUndoesIt) {
    engine::Prefs::SetInt("ShowTutorial", 1);
    Open("4. Vizar Ezev Level Scene");
    Run(1.5f);
    const std::string panel = "/HUD/Settings Popup/Popup/Panel/";
    auto& settings = Get<SettingScript>("/HUD/Settings Popup");
    Click("/HUD/Settings Button");
    Click(panel + "Home Button");
    // Every button of the popup is locked at once, Resume with the rest.
    for (const char* name :
         {"Home Button", "Cross Button", "Sound Button", "Music Button", "Play Button", "Assist Button"})
        EXPECT_FALSE(Get<engine::Button>(panel + name).interactable) << name;
    // The player changes their mind before the scene change starts, with Resume and the cross.
    Run(0.3f);
    Click(panel + "Play Button");
    Click(panel + "Assist Button");                       // the assist page would hide the home button
    Get<engine::Button>(panel + "Cross Button").Click();  // even if it could be pressed
    settings.SettingButtonPressed();                      // or the popup were closed by any other way
    EXPECT_TRUE(settings.settingPopUpEnabled);
    EXPECT_TRUE(At("/HUD/Settings Popup/Popup").activeInHierarchy());
    EXPECT_TRUE(At(panel + "Home Button").activeInHierarchy());
    // The way home goes on: the loading screen, then the main menu.
    EXPECT_TRUE(RunUntilScene("LoadingScene", 3));
    EXPECT_TRUE(RunUntilScene("1. Main Menu Scene", 8));
}

}  // namespace
}  // namespace game::testing
