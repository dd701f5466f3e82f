// The assist options: what they keep, and what each one changes in the real level scene when the
// player switches it on the settings popup's assist page, and back when switched off.
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/fx/particle_system.h"
#include "game/menus/assist_panel.h"
#include "game/menus/setting_script.h"
#include "game/state/assist_options.h"
#include "menu_fixture.h"

namespace game::testing {
namespace {

// Opens real scenes, clicks through the settings popup as a player would, and compares the running
// level before and after each change. An option travels from a button to AssistOptions and its
// saved keys, and from there to the game speed, particle opacity, HUD scale and shape badges. The
// tests therefore play a moment after the clicks before they read the effects. The saved keys can
// also be set beforehand, in which case the level starts with the option on.
class AssistTest : public MenuTest {
  protected:
    void TearDown() override {
        MenuTest::TearDown();
        // The opacity is static and outlives the scene, so a test that ended with reduced flashing
        // on would dim the particles in later tests. It is reset after the base class has finished
        // its own clean-up.
        engine::ParticleSystem::SetDrawnOpacity(1);
    }
    static constexpr const char* kPage = "/HUD/Settings Popup/Popup/Assist Page";
    void OpenAssistPage() {
        Click("/HUD/Settings Button");
        Click("/HUD/Settings Popup/Popup/Panel/Assist Button");
    }
    // The level's HUD pots that carry an active shape badge.
    int MarkedHudPots() {
        int marked = 0;
        // A pot counts only if the badge exists and is active. A missing badge and a hidden one
        // both read as unmarked, so the count is 0 in either case.
        for (const char* pot : {"Yellow Honey Pot", "Blue Honey Pot", "Red Honey Pot"})
            if (engine::Transform* mark =
                    At(std::string("/HUD/Star Panel/") + pot).transform().Find("Shape Mark");
                mark && mark->gameObject().activeSelf())
                ++marked;
        return marked;
    }
};

TEST_F(AssistTest, OptionsAreOffOnANewInstallAndKeptInTheirOwnKeys) {
    AssistOptions fresh = AssistOptions::Load();
    EXPECT_EQ(fresh.speedPercent, 100);
    EXPECT_FALSE(fresh.reducedFlashing || fresh.shapes || fresh.largeHud);
    EXPECT_TRUE(fresh.ghost);
    EXPECT_TRUE(fresh.ReportJson().empty());

    AssistOptions all{70, true, true, true, false};
    // The counter is static and other saves may have raised it already, so the test looks at the
    // difference and not at a fixed number.
    const int changes = AssistOptions::Changes();
    all.Save();
    EXPECT_EQ(AssistOptions::Changes(), changes + 1);
    EXPECT_EQ(engine::Prefs::GetInt("AssistSpeed"), 70);
    // The ghost is stored inverted: an absent key reads as 0, which leaves it on for a new
    // install.
    EXPECT_EQ(engine::Prefs::GetInt("GhostOff"), 1);
    AssistOptions read = AssistOptions::Load();
    EXPECT_EQ(read.speedPercent, 70);
    EXPECT_TRUE(read.reducedFlashing && read.shapes && read.largeHud);
    EXPECT_FALSE(read.ghost);
    // The ghost is off here but does not appear in the report, which lists the other four options.
    EXPECT_EQ(read.ReportJson().dump(),
              R"({"largeHud":true,"reducedFlashing":true,"shapes":true,"speed":70})");

    // A speed the game does not offer reads as normal speed; the steps wrap round.
    engine::Prefs::SetInt("AssistSpeed", 55);
    EXPECT_EQ(AssistOptions::Load().speedPercent, 100);
    EXPECT_EQ(AssistOptions::NextSpeed(100), 90);
    EXPECT_EQ(AssistOptions::NextSpeed(70), 100);
    // The steps run 100, 90, 80, 70 and back to 100; a value outside them also goes to 100.
    EXPECT_EQ(AssistOptions::NextSpeed(55), 100);
}

TEST_F(AssistTest, EachSwitchOnTheAssistPageTakesEffectInTheRunningLevelAndGoesBack) {
    engine::Prefs::SetInt("ShowTutorial", 1);
    Open("4. Vizar Ezev Level Scene");
    Run(1.5f);
    auto& scorePanel = At("/HUD/Score Panel").transform();
    auto* pulse = At("/HUD/Power Up Image").GetComponent<engine::Animator>();
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(scorePanel.LocalScale().x, 1);
    EXPECT_EQ(MarkedHudPots(), 0);

    OpenAssistPage();
    EXPECT_TRUE(At(kPage).activeSelf());
    EXPECT_FALSE(At("/HUD/Settings Popup/Popup/Panel").activeSelf());
    const std::string page = kPage;
    // One click per button: the speed moves a single step, from 100 to 90, and the other three go
    // from off to on.
    for (const char* button : {"Speed Button", "Flashing Button", "Shapes Button", "Large Hud Button"})
        Click(page + "/" + button + "/Caption");
    EXPECT_EQ(TextOf(page + "/Speed Button/Caption"), "90%");
    EXPECT_EQ(TextOf(page + "/Shapes Button/Caption"), "On");
    Run(0.1f);
    EXPECT_FLOAT_EQ(engine::Time::gameSpeed(), 0.9f);
    EXPECT_FLOAT_EQ(engine::ParticleSystem::DrawnOpacity(), 0.35f);
    EXPECT_EQ(pulse->speed, 0);
    EXPECT_FLOAT_EQ(scorePanel.LocalScale().x, 1.3f);
    EXPECT_EQ(MarkedHudPots(), 3);
    EXPECT_EQ(engine::RunReport::Section("level")["assist"].dump(),
              R"({"largeHud":true,"reducedFlashing":true,"shapes":true,"speed":90})");

    // The back button shows the popup's own page; switched off again, all is as it was.
    Click(page + "/Back Button");
    EXPECT_TRUE(At("/HUD/Settings Popup/Popup/Panel").activeSelf());
    Click("/HUD/Settings Popup/Popup/Panel/Assist Button");
    for (int i = 0; i < 3; ++i) Click(page + "/Speed Button/Caption");  // 80, 70, 100
    for (const char* button : {"Flashing Button", "Shapes Button", "Large Hud Button"})
        Click(page + "/" + button + "/Caption");
    Run(0.1f);
    EXPECT_EQ(engine::Time::gameSpeed(), 1);
    EXPECT_EQ(engine::ParticleSystem::DrawnOpacity(), 1);
    EXPECT_EQ(pulse->speed, 1);
    EXPECT_EQ(scorePanel.LocalScale().x, 1);
    EXPECT_EQ(MarkedHudPots(), 0);
    EXPECT_FALSE(engine::RunReport::Section("level").contains("assist"));
}

// The page can be left in two ways. Escape goes back one level, to the popup's own page, while the
// settings button closes the whole popup. After either, the assist page must not be the one
// showing.
TEST_F(AssistTest, TheBackKeyLeavesTheAssistPageAndThePopupReopensOnItsOwnPage) {
    engine::Prefs::SetInt("ShowTutorial", 1);
    Open("4. Vizar Ezev Level Scene");
    Run(1.5f);
    OpenAssistPage();
    input->InjectKeyDown(engine::KeyCode::Escape);
    Run(0.1f);
    input->InjectKeyUp(engine::KeyCode::Escape);
    Run(0.1f);
    EXPECT_TRUE(At("/HUD/Settings Popup/Popup/Panel").activeSelf());
    EXPECT_FALSE(At(kPage).activeSelf());
    // Closed while on the assist page, the popup opens on its own page next time.
    Click("/HUD/Settings Popup/Popup/Panel/Assist Button");
    At("/HUD/Settings Popup").GetComponent<SettingScript>()->SettingButtonPressed();
    Run(0.1f);
    EXPECT_FALSE(At("/HUD/Settings Popup/Popup").activeSelf());
    Click("/HUD/Settings Button");
    EXPECT_TRUE(At("/HUD/Settings Popup/Popup/Panel").activeSelf());
    EXPECT_FALSE(At(kPage).activeSelf());
}

TEST_F(AssistTest, ASlowerGameSlowsGameTimeButNotRealTimeNorTheMusicsPitch) {
    engine::Prefs::SetInt("ShowTutorial", 1);
    engine::Prefs::SetInt("AssistSpeed", 70);
    Open("1. Main Menu Scene");  // where the music starts, to play on through the level
    Run(0.5f);
    Open("4. Vizar Ezev Level Scene");
    Run(0.5f);
    // Both clocks are read after the level has loaded, so only the next second counts. At 70
    // percent game time gains 0.7 s in it, while unscaled time gains the full 1.0 s.
    const double game = engine->clock().time, real = engine->clock().unscaledTime;
    Run(1.0f);
    EXPECT_NEAR(engine->clock().time - game, 0.7, 1e-3);
    EXPECT_NEAR(engine->clock().unscaledTime - real, 1.0, 1e-3);
    engine::GameObject* music = engine->Find("BGMusic");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->GetComponent<engine::AudioSource>()->pitch, 1);
    // Leaving the level gives the menus their normal speed back.
    Open("3. Vizar Ezev Level Scene Selection Scene");
    Run(0.1f);
    // AssistSpeed is still saved as 70 here, so the normal speed comes from leaving the level and
    // not from a changed option.
    EXPECT_EQ(engine::Time::gameSpeed(), 1);
}

}  // namespace
}  // namespace game::testing
