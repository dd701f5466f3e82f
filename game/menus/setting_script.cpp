/*
 * Runs the settings popup and applies the sound and music switches to the scene's audio sources.
 * SettingButtonPressed is a toggle: opening hides, locks, mutes and pauses, and closing undoes
 * this from two index lists filled at opening. The switches live in GameManager, so Start can
 * apply them again in each scene that has this component. Sources are told apart by object name,
 * with the music handled separately from the effects. Once the home button is pressed the popup
 * can no longer be closed.
 */
#include "game/menus/setting_script.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/device/device.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/state/game_manager.h"
#include "game/state/sound_manager.h"

namespace game {

namespace {
// Compared with the names of the objects that hold the audio sources, so renaming such an object
// in a scene changes which volume rule it falls under.
constexpr const char* kMusic = "BGMusic";
constexpr const char* kSoundManager = "SoundManager";

void SetInteractable(const engine::Ref<engine::GameObject>& o, bool on) {
    if (!o) return;
    if (auto* b = o->GetComponent<engine::Button>()) b->interactable = on;
}
// A null object or one without a Button counts as interactable, so the popup never lists it as
// locked beforehand.
bool Interactable(const engine::Ref<engine::GameObject>& o) {
    auto* b = o ? o->GetComponent<engine::Button>() : nullptr;
    return !b || b->interactable;
}
void StopSound(float value) {
    if (auto* player = SoundManager::instance.get()) player->StopSound(value);
}
bool Listed(const std::vector<int>& list, int i) {
    return std::find(list.begin(), list.end(), i) != list.end();
}
}  // namespace

// The picture and bar styles are independent: with both flags set both are applied, with neither
// the toggle's look stays unchanged. A sprite list too short for the index leaves the picture as
// it is.
void SettingScript::ShowToggle(const engine::Ref<engine::GameObject>& toggle,
                               const std::vector<std::shared_ptr<engine::Sprite>>& sprites, bool on) const {
    if (!toggle) return;
    if (isSpriteBased) {
        size_t i = on ? 0 : 1;
        if (auto* image = toggle->GetComponent<engine::Image>(); image && i < sprites.size())
            image->sprite = sprites[i];
    }
    if (isBarBased) toggle->transform().SetLocalPosition(on ? kBarOn : kBarOff);
}

// Rebuilds audios from scratch on each call; the sources whose volume is left alone are listed
// there too.
void SettingScript::SetVolumes(float volume, bool leaveSoundManager) {
    audios.clear();
    for (engine::AudioSource* source : engine::Audio::AllSources()) {
        audios.push_back(source->SelfRef<engine::AudioSource>());
        const std::string& name = source->gameObject().name;
        if (name == kMusic || (leaveSoundManager && name == kSoundManager)) continue;
        source->volume = volume;
    }
}

void SettingScript::SetMusicVolume(float volume) {
    for (engine::AudioSource* source : engine::Audio::AllSources())
        if (source->gameObject().name == kMusic) source->volume = volume;
}

// SetVolumes passes over the music source, so the volume given to it just before stays. The sound
// player's source is included here, since no popup needs its clicks kept audible.
void SettingScript::Start() {
    ShowToggle(musicButton, musicSprite, GameManager::musicState);
    SetMusicVolume(GameManager::musicState ? GameManager::bgMusicVolume : 0.0f);
    ShowToggle(soundButton, soundSprite, GameManager::soundState);
    float sound = GameManager::soundState ? 1.0f : 0.0f;
    SetVolumes(sound, false);
    StopSound(sound);
}

void SettingScript::SettingButtonPressed() {
    if (!settingPopUpEnabled) {
        // Opening: hide and lock the listed buttons, remembering those that already were.
        settingPopUpEnabled = true;
        // Records the index before hiding, as afterwards every button would look hidden. If entry
        // 2 was already hidden, 2 goes into the list and closing leaves that button hidden. Null
        // entries are skipped.
        for (size_t i = 0; i < buttonsToDisable.size(); ++i) {
            auto& b = buttonsToDisable[i];
            if (b && !b->activeSelf()) buttonsWhichAreFalse.push_back(static_cast<int>(i));
            if (b) b->SetActive(false);
        }
        // The same bookkeeping for buttons that stay visible: only the interactable flag is
        // recorded and cleared.
        for (size_t i = 0; i < controlButtons.size(); ++i) {
            if (!Interactable(controlButtons[i])) controlButtonsWhichAreFalse.push_back(static_cast<int>(i));
            SetInteractable(controlButtons[i], false);
        }
        // The music and the shared sound player keep playing: button clicks stay audible.
        SetVolumes(0, true);
        if (settingPopUp) settingPopUp->SetActive(true);
        GameManager::gamePaused = true;
        engine::Time::SetTimeScale(0);
        return;
    }
    // Closing; not once the way home has begun: hiding the popup would hide the home button and
    // stop the scene change it carries.
    if (leavingForHome_) return;
    // From here on each step reverses one of the opening steps.
    engine::Time::SetTimeScale(1);
    settingPopUpEnabled = false;
    if (settingPopUp) settingPopUp->SetActive(false);
    GameManager::gamePaused = false;
    for (size_t i = 0; i < buttonsToDisable.size(); ++i)
        if (buttonsToDisable[i] && !Listed(buttonsWhichAreFalse, static_cast<int>(i)))
            buttonsToDisable[i]->SetActive(true);
    for (size_t i = 0; i < controlButtons.size(); ++i)
        if (!Listed(controlButtonsWhichAreFalse, static_cast<int>(i)))
            SetInteractable(controlButtons[i], true);
    // With sound off the sources simply stay at the 0 set on opening. With it on they go to 1, not
    // to a remembered volume; the sound player was left out of the scan and gets its value through
    // StopSound.
    if (GameManager::soundState) {
        SetVolumes(1, true);
        StopSound(1);
    }
    // Emptied for the next opening, which appends to them; old indices would keep buttons hidden
    // or locked that no longer should be.
    buttonsWhichAreFalse.clear();
    controlButtonsWhichAreFalse.clear();
}

// Switching off silences the sources at once. Switching on only changes the toggle, plays
// soundOnPlay and sets the flag; the scene's other sources are raised when the popup closes and
// finds soundState true.
void SettingScript::SoundButtonPressed() {
    if (GameManager::soundState) {
        ShowToggle(soundButton, soundSprite, false);
        if (isBarBased) engine::Log::Info("here");
        SetVolumes(0, false);
        StopSound(0);
        GameManager::soundState = false;
        return;
    }
    ShowToggle(soundButton, soundSprite, true);
    if (auto* player = SoundManager::instance.get(); player && soundOnPlay) player->PlayEffect(soundOnPlay);
    GameManager::soundState = true;
}

// Works on the volume alone, so the music source is neither stopped nor restarted, and the change
// is heard while the popup is still open.
void SettingScript::MusicButtonPressed() {
    if (GameManager::musicState) {
        ShowToggle(musicButton, musicSprite, false);
        SetMusicVolume(0);
        GameManager::musicState = false;
        return;
    }
    ShowToggle(musicButton, musicSprite, true);
    SetMusicVolume(GameManager::bgMusicVolume);
    GameManager::musicState = true;
}

void SettingScript::HomeButtonPressed() {
    // ScreenFader moves its opacity by game time, so a fade would stand still at the popup's time
    // scale of 0.
    engine::Time::SetTimeScale(1);
    leavingForHome_ = true;
    // Goes through pointers to avoid copying the references; buttons unset in a scene are ignored
    // by SetInteractable.
    for (auto* b : {&crossButton, &homeButton, &soundButton, &musicButton, &resumeButton, &assistButton})
        SetInteractable(*b, false);
    GameManager::showAds = engine::Device::Reachability() != engine::NetworkReachability::NotReachable;
}

// SettingButtonPressed toggles, so the test for an open popup is essential: losing the focus and
// going to the background can both arrive for one departure, and the second would close what the
// first opened.
void SettingScript::OpenWhenAppLeaves() {
    if (settingPopUpEnabled || !settingButton || !settingButton->activeInHierarchy() ||
        !Interactable(settingButton))
        return;
    SettingButtonPressed();
}

void SettingScript::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) OpenWhenAppLeaves();
}

void SettingScript::OnApplicationPause(bool paused) {
    if (paused) OpenWhenAppLeaves();
}

// State that belongs to a running scene, such as audios, settingPopUpEnabled and the two index
// lists, is not registered here.
BRAMBLE_COMPONENT(SettingScript) {
    r.Field("settingPopUp", &SettingScript::settingPopUp)
        .Field("buttonsToDisable", &SettingScript::buttonsToDisable)
        .Field("soundButton", &SettingScript::soundButton)
        .Field("musicButton", &SettingScript::musicButton)
        .Field("crossButton", &SettingScript::crossButton)
        .Field("homeButton", &SettingScript::homeButton)
        .Field("resumeButton", &SettingScript::resumeButton)
        .Field("assistButton", &SettingScript::assistButton)
        .Field("soundSprite", &SettingScript::soundSprite)
        .Field("musicSprite", &SettingScript::musicSprite)
        .Field("loadingScene", &SettingScript::loadingScene)
        .Field("loadingText", &SettingScript::loadingText)
        .Field("loadingBar", &SettingScript::loadingBar)
        .Field("isSpriteBased", &SettingScript::isSpriteBased)
        .Field("isBarBased", &SettingScript::isBarBased)
        .Field("soundOnPlay", &SettingScript::soundOnPlay)
        .Field("controlButtons", &SettingScript::controlButtons)
        .Field("settingButton", &SettingScript::settingButton)
        .Method("SettingButtonPressed", &SettingScript::SettingButtonPressed)
        .Method("SoundButtonPressed", &SettingScript::SoundButtonPressed)
        .Method("MusicButtonPressed", &SettingScript::MusicButtonPressed)
        .Method("HomeButtonPressed", &SettingScript::HomeButtonPressed);
}

}  // namespace game
