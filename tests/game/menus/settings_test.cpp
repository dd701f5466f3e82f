// The settings popup and the quit confirmation, on a small scene with the music, the shared
// sound player and one effect source of the scene's own.
#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/device/device.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/menus/exit_pop_up.h"
#include "game/menus/setting_script.h"
#include "game/state/sound_manager.h"
#include "menus_fixture.h"

namespace game::testing {
namespace {

// The scene holds three kinds of sound that the popup treats differently: the music, the two
// sources of the SoundManager, and "Crowd", a plain source that stands for a scene's own effects.
// Tests call the button handlers directly instead of clicking.
class SettingsTest : public MenusTest {
  protected:
    void SetUp() override {
        MenusTest::SetUp();
        music = &Source("BGMusic");
        // Looping keeps the music playing however many frames a test runs, so isPlaying can be
        // checked after it is switched off.
        music->loop = true;
        music->clip = engine::AudioClip::FromSamples("tune", 1, std::vector<std::int16_t>(88200, 1000));
        engine::GameObject& player = engine->CreateObject("SoundManager");
        auto& effects = player.AddComponent<engine::AudioSource>();
        auto& loop = player.AddComponent<engine::AudioSource>();
        sound = &player.AddComponent<SoundManager>();
        // The sound player has two sources on one object, so each is handed over by reference. A
        // lookup by type could not tell them apart.
        sound->effectSource = effects.SelfRef<engine::AudioSource>();
        sound->loopSource = loop.SelfRef<engine::AudioSource>();
        crowd = &Source("Crowd");

        // No scene file fills this component, so its references are wired by hand. All of it has
        // to be done before the Frame at the end of SetUp, which runs the start step that uses
        // them.
        settings = &engine->CreateObject("Settings").AddComponent<SettingScript>();
        auto& s = *settings;
        s.settingPopUp = Button("Popup").SelfRef();
        // The popup starts hidden, matching settingPopUpEnabled being false, so the first
        // SettingButtonPressed opens it and the next one closes it.
        s.settingPopUp->SetActive(false);
        s.soundButton = Button("Sound").SelfRef();
        s.musicButton = Button("Music").SelfRef();
        s.crossButton = Button("Cross").SelfRef();
        s.homeButton = Button("Home").SelfRef();
        s.settingButton = Button("Settings Button").SelfRef();
        for (const char* n : {"Play", "Store", "Hidden"}) s.buttonsToDisable.push_back(Button(n).SelfRef());
        for (const char* n : {"Jump", "Locked"}) s.controlButtons.push_back(Button(n).SelfRef());
        for (const char* n : {"sound on", "sound off", "music on", "music off"})
            sprites.push_back(engine::Sprite::Solid(n, 4, 4, {1, 1, 1, 1}));
        // Index 0 is the picture for on and index 1 the one for off, in both arrays. The tests
        // rely on this: sprites[1] is sound off and sprites[3] is music off.
        s.soundSprite = {sprites[0], sprites[1]};
        s.musicSprite = {sprites[2], sprites[3]};
        s.isSpriteBased = true;
        music->Play();
        Frame();
    }
    engine::AudioSource& Source(const std::string& name) {
        return engine->CreateObject(name).AddComponent<engine::AudioSource>();
    }
    engine::GameObject& Button(const std::string& name) {
        engine::GameObject& o = engine->CreateObject(name, &canvas->transform());
        o.AddComponent<engine::Image>();
        o.AddComponent<engine::Button>();
        return o;
    }
    static bool Interactable(const engine::Ref<engine::GameObject>& o) {
        return o->GetComponent<engine::Button>()->interactable;
    }
    float EffectVolume() const { return sound->effectSource->volume; }

    engine::AudioSource *music = nullptr, *crowd = nullptr;
    SoundManager* sound = nullptr;
    SettingScript* settings = nullptr;
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
};

// Opening notes the indices of buttons that were already hidden or not pressable, and closing
// skips those. Here index 2 of buttonsToDisable and index 1 of controlButtons are off beforehand,
// so the first list becomes {2} and closing shows only buttons 0 and 1.
TEST_F(SettingsTest, OpeningPausesAndHidesClosingBringsBackOnlyWhatWasShown) {
    auto& s = *settings;
    s.buttonsToDisable[2]->SetActive(false);  // already hidden when the popup opens
    s.controlButtons[1]->GetComponent<engine::Button>()->interactable = false;
    s.SettingButtonPressed();
    EXPECT_TRUE(s.settingPopUp->activeSelf());
    EXPECT_TRUE(GameManager::gamePaused);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    for (auto& b : s.buttonsToDisable) EXPECT_FALSE(b->activeSelf());
    for (auto& b : s.controlButtons) EXPECT_FALSE(Interactable(b));
    EXPECT_EQ(s.buttonsWhichAreFalse, std::vector<int>{2});
    // Paused game time stands still while the popup is open.
    double before = engine->clock().time;
    Frame();
    // With the time scale at 0 a frame adds exactly nothing to the game clock, so plain equality
    // is right here.
    EXPECT_EQ(engine->clock().time, before);

    s.SettingButtonPressed();
    EXPECT_FALSE(s.settingPopUp->activeSelf());
    EXPECT_FALSE(GameManager::gamePaused);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(s.buttonsToDisable[0]->activeSelf());
    EXPECT_TRUE(s.buttonsToDisable[1]->activeSelf());
    EXPECT_FALSE(s.buttonsToDisable[2]->activeSelf());
    EXPECT_TRUE(Interactable(s.controlButtons[0]));
    EXPECT_FALSE(Interactable(s.controlButtons[1]));
    // Both lists must be empty after closing. An index left behind would keep its button off at
    // the next close, even if it had been shown in the meantime.
    EXPECT_TRUE(s.buttonsWhichAreFalse.empty());
    EXPECT_TRUE(s.controlButtonsWhichAreFalse.empty());
}

TEST_F(SettingsTest, TheSweepsLeaveTheMusicAndTheSoundPlayerAsTheyShould) {
    auto& s = *settings;
    // Sound on: opening silences the scene's sources but not the music or the sound player.
    s.SettingButtonPressed();
    // Crowd goes silent because it belongs to the scene. The sound player and the music are spared
    // by the sweep, so both stay at 1 while the popup is open.
    EXPECT_EQ(crowd->volume, 0);
    EXPECT_EQ(EffectVolume(), 1);
    EXPECT_EQ(music->volume, 1);
    s.SettingButtonPressed();
    EXPECT_EQ(crowd->volume, 1);
    // Sound off: every effect stays at 0 through an open and a close.
    s.SoundButtonPressed();
    EXPECT_FALSE(GameManager::soundState);
    EXPECT_EQ(s.soundButton->GetComponent<engine::Image>()->sprite, sprites[1]);
    // The first pass checks the volumes with the popup closed and then opens it. The second checks
    // them with it open and then closes it, so the loop ends with the popup closed.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(crowd->volume, 0);
        EXPECT_EQ(EffectVolume(), 0);
        EXPECT_EQ(sound->loopSource->volume, 0);
        EXPECT_EQ(music->volume, 1);
        s.SettingButtonPressed();
    }
    // Switching sound on again shows it on; the volumes come back when the popup closes.
    s.SettingButtonPressed();
    s.SoundButtonPressed();
    EXPECT_TRUE(GameManager::soundState);
    EXPECT_EQ(s.soundButton->GetComponent<engine::Image>()->sprite, sprites[0]);
    // The popup is still open here, so switching sound on changes the state and the picture but
    // leaves the scene's sources silent. The close on the next line is what brings them back to 1.
    EXPECT_EQ(crowd->volume, 0);
    s.SettingButtonPressed();
    EXPECT_EQ(crowd->volume, 1);
    EXPECT_EQ(EffectVolume(), 1);
}

TEST_F(SettingsTest, MusicOffKeepsPlayingSilentlyAndComesBackAtItsVolume) {
    // The source itself was playing at 1. Setting a different remembered volume shows that
    // switching music on again restores bgMusicVolume, 0.6, and not the volume the source had
    // before.
    GameManager::bgMusicVolume = 0.6f;
    settings->MusicButtonPressed();
    EXPECT_FALSE(GameManager::musicState);
    EXPECT_EQ(music->volume, 0);
    Frame();
    // Music off means volume 0, not stopped, so the tune carries on from where it would have been
    // when it is switched on again.
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(settings->musicButton->GetComponent<engine::Image>()->sprite, sprites[3]);
    settings->MusicButtonPressed();
    EXPECT_FLOAT_EQ(music->volume, 0.6f);
    EXPECT_TRUE(GameManager::musicState);
}

TEST_F(SettingsTest, TheStartAppliesTheSwitchesAndTheBarLookMovesTheKnob) {
    // A second scene start with both switches off (they outlive scenes, not the app).
    GameManager::soundState = false;
    // The switches are statics, so they must be set before the Frame below runs the new
    // component's start step, which is what applies them to the sources.
    GameManager::musicState = false;
    auto& bar = engine->CreateObject("Bar Settings").AddComponent<SettingScript>();
    // In this mode the look of a switch is the position of its button, so no sprites are given.
    // Only the two buttons are wired; the start step and SoundButtonPressed must manage without
    // the other references.
    bar.isBarBased = true;
    bar.soundButton = Button("Knob").SelfRef();
    bar.musicButton = Button("Music Knob").SelfRef();
    Frame();
    EXPECT_EQ(music->volume, 0);
    EXPECT_EQ(crowd->volume, 0);
    EXPECT_EQ(EffectVolume(), 0);
    EXPECT_EQ(bar.soundButton->transform().LocalPosition(), SettingScript::kBarOff);
    engine::Log::BeginCapture();
    // Sound was off at the start, so the first press moves the knob to kBarOn and the second moves
    // it back to kBarOff.
    bar.SoundButtonPressed();
    EXPECT_EQ(bar.soundButton->transform().LocalPosition(), SettingScript::kBarOn);
    bar.SoundButtonPressed();
    EXPECT_EQ(bar.soundButton->transform().LocalPosition(), SettingScript::kBarOff);
    EXPECT_TRUE(engine::Log::Saw("here"));
}

TEST_F(SettingsTest, HomePreparesTheWayBackToTheMenu) {
    struct Case {
        engine::NetworkReachability network;
        bool showAds;
    };
    // The network decides showAds: unreachable gives false, a carrier connection gives true.
    // Running the two in this order makes the second round change the value the first one left.
    for (Case c : {Case{engine::NetworkReachability::NotReachable, false},
                   Case{engine::NetworkReachability::ReachableViaCarrierDataNetwork, true}}) {
        engine::Device::SetReachabilityOverride(c.network);
        settings->SettingButtonPressed();
        settings->HomeButtonPressed();
        // Opening the popup set the time scale to 0. Home has to put it back to 1 itself, because
        // the popup is not closed on this path and the scale would otherwise stay at 0.
        EXPECT_EQ(engine::Time::timeScale(), 1);
        EXPECT_TRUE(settings->settingPopUpEnabled);  // the popup's state is left as it is
        EXPECT_EQ(GameManager::showAds, c.showAds);
        for (auto* b :
             {&settings->crossButton, &settings->homeButton, &settings->soundButton, &settings->musicButton})
            EXPECT_FALSE(Interactable(*b));
        // Home leaves the popup open, so this press closes it and the next round's press opens it
        // again instead of closing it.
        settings->SettingButtonPressed();
    }
    // The override is static and would reach later tests in the same process.
    engine::Device::ClearReachabilityOverride();
}

TEST_F(SettingsTest, LeavingTheAppDuringARunOpensThePopupAndTheBackgroundIsSilent) {
    // An injected focus change is handled during the next frame, which is why each injection is
    // followed by Frame before anything is checked.
    input->InjectFocus(false);
    Frame();
    EXPECT_TRUE(settings->settingPopUpEnabled);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    input->InjectFocus(true);
    Frame();
    EXPECT_TRUE(settings->settingPopUpEnabled);  // the player closes it
    // Closing the popup first matters: only from the closed state does the background step show
    // that it opens the popup by itself.
    settings->SettingButtonPressed();
    // Sent to the background: the popup opens and every sound is muted until the app is back.
    audio->SetMasterVolume(0.8f);
    // The master volume was set to 0.8 so that the return can be told apart from a plain reset to
    // full volume: it must go 0.8, 0, 0.8.
    input->InjectBackground(true);
    Frame();
    EXPECT_TRUE(settings->settingPopUpEnabled);
    EXPECT_EQ(audio->mixer().masterVolume(), 0);
    input->InjectBackground(false);
    Frame();
    EXPECT_FLOAT_EQ(audio->mixer().masterVolume(), 0.8f);
    // Outside a run (the settings button hidden) leaving the app opens nothing.
    settings->SettingButtonPressed();
    // The script takes a visible settings button as the sign of a run. The popup was closed just
    // before, so settingPopUpEnabled would turn true only if the focus loss opened it.
    settings->settingButton->SetActive(false);
    input->InjectFocus(false);
    Frame();
    EXPECT_FALSE(settings->settingPopUpEnabled);
}

class ExitPopUpTest : public MenusTest {
  protected:
    void SetUp() override {
        MenusTest::SetUp();
        exit = &engine->CreateObject("Exit").AddComponent<ExitPopUp>();
        exit->ExitPopBg = engine->CreateObject("Exit Panel", &canvas->transform()).SelfRef();
        exit->blackTexture = engine->CreateObject("Black", &canvas->transform()).SelfRef();
        for (const char* n : {"Play", "Settings"})
            exit->arrayOfButtonsToHide.push_back(engine->CreateObject(n, &canvas->transform()).SelfRef());
        // The start step runs in this frame and hides the panel and the black texture, so the
        // tests begin with the popup closed.
        Frame();
    }
    ExitPopUp* exit = nullptr;
};

// The key stays down for ten frames but the log line must appear once, so the popup reacts to the
// press and not to the key being held.
TEST_F(ExitPopUpTest, HoldingTheBackKeyOpensItOnceAndNoBringsBackEveryButton) {
    EXPECT_FALSE(exit->ExitPopBg->activeSelf());
    EXPECT_FALSE(exit->blackTexture->activeSelf());
    exit->arrayOfButtonsToHide[1]->SetActive(false);  // hidden before the popup opened
    // Capture starts before the key goes down so that the one expected line is recorded.
    engine::Log::BeginCapture();
    input->InjectKeyDown(engine::KeyCode::Escape);
    for (int i = 0; i < 10; ++i) Frame();
    input->InjectKeyUp(engine::KeyCode::Escape);
    Frame();
    EXPECT_EQ(
        std::count(engine::Log::Captured().begin(), engine::Log::Captured().end(), "Exit Button Pressed"), 1);
    EXPECT_TRUE(exit->ExitPopBg->activeSelf());
    EXPECT_TRUE(exit->blackTexture->activeSelf());
    for (auto& b : exit->arrayOfButtonsToHide) EXPECT_FALSE(b->activeSelf());
    exit->NoButton();
    EXPECT_FALSE(exit->ExitPopBg->activeSelf());
    // Unlike the settings popup, this one keeps no note of what was hidden. Button 1 was off
    // before the popup opened and is shown after No all the same.
    for (auto& b : exit->arrayOfButtonsToHide) EXPECT_TRUE(b->activeSelf());
    EXPECT_FALSE(engine::Device::QuitRequested());
    exit->YesButton();
    EXPECT_TRUE(engine::Device::QuitRequested());
    // The quit request is static state. Without the reset, a later test would find it already set.
    engine::Device::ResetForTests();
}

}  // namespace
}  // namespace game::testing
