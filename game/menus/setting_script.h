#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/sprite.h"

namespace game {

/// The settings popup: opening it pauses the game (time scale 0) and silences the scene's
/// effect sounds; it switches sound effects and music (GameManager::soundState / musicState,
/// kept in memory only), closes with its cross and prepares the return to the main menu with
/// its home button. In a level it also opens by itself when the app leaves the screen.
class SettingScript : public engine::Component {
  public:
    /// The popup panel.
    engine::Ref<engine::GameObject> settingPopUp;
    /// Buttons hidden while the popup is open.
    std::vector<engine::Ref<engine::GameObject>> buttonsToDisable;
    /// The sound effects and music toggles.
    engine::Ref<engine::GameObject> soundButton, musicButton;
    /// The close and home buttons.
    engine::Ref<engine::GameObject> crossButton, homeButton;
    /// The resume button, a second way to close the popup. Locked with the others by the home
    /// button, so that nothing in the popup can stop the way home half way.
    engine::Ref<engine::GameObject> resumeButton;
    /// The button to the assist page, locked with the others too: the page would hide the home
    /// button that carries the way home.
    engine::Ref<engine::GameObject> assistButton;
    /// Pictures of the toggles: 0 = on, 1 = off.
    std::vector<std::shared_ptr<engine::Sprite>> soundSprite, musicSprite;
    /// References kept for the content; no operation uses them.
    engine::Ref<engine::GameObject> loadingScene, loadingText, loadingBar;
    /// The toggles show their state by their picture.
    bool isSpriteBased = false;
    /// The toggles show their state by where their knob sits on a bar.
    bool isBarBased = false;
    /// Played when sound is switched on.
    std::shared_ptr<engine::AudioClip> soundOnPlay;
    /// Buttons made non-interactive (not hidden) while the popup is open.
    std::vector<engine::Ref<engine::GameObject>> controlButtons;
    /// The last scan of the scene's audio sources.
    std::vector<engine::Ref<engine::AudioSource>> audios;
    /// The popup is open.
    bool settingPopUpEnabled = false;
    /// Indices of the buttons of each list that were already hidden / non-interactive when the
    /// popup opened (they stay so when it closes).
    std::vector<int> buttonsWhichAreFalse, controlButtonsWhichAreFalse;
    /// The button that opens the popup. When set, the popup opens by itself if the window loses
    /// the focus or the app goes to the background while this button is shown and interactable
    /// (during a run); when unset, leaving the app opens nothing.
    engine::Ref<engine::GameObject> settingButton;

    /// Shows both toggles and applies the sound and music switches to the scene's sources.
    void Start() override;
    /// Opens the popup when it is closed, closes it when open.
    void SettingButtonPressed();
    /// Switches sound effects off or on.
    void SoundButtonPressed();
    /// Switches the music off (it keeps playing at volume 0) or on (at bgMusicVolume).
    void MusicButtonPressed();
    /// Prepares the return to the main menu: time scale 1, the popup's buttons locked (resume
    /// too), the ad flag set by the network. The scene change is the button's own scene-change
    /// component, which closing the popup would stop: from now on the popup stays open.
    void HomeButtonPressed();
    /// True once the home button was pressed: the scene is on its way to the main menu.
    bool leavingForHome() const { return leavingForHome_; }

    /// Opens the popup when the window loses the focus during a run.
    void OnApplicationFocus(bool hasFocus) override;
    /// Opens the popup when the app goes to the background during a run.
    void OnApplicationPause(bool paused) override;

    /// The toggle's local position on its bar when on and when off.
    static constexpr engine::Vec3 kBarOn{44, -4, 0}, kBarOff{160, -4, 0};

  private:
    bool leavingForHome_ = false;
    // Shows `toggle` as on or off with `sprites`.
    void ShowToggle(const engine::Ref<engine::GameObject>& toggle,
                    const std::vector<std::shared_ptr<engine::Sprite>>& sprites, bool on) const;
    // Scans the sources and sets every one but "BGMusic" (and "SoundManager" when told) to `volume`.
    void SetVolumes(float volume, bool leaveSoundManager);
    // Sets the music source's volume.
    void SetMusicVolume(float volume);
    // Opens the popup if the app left during a run.
    void OpenWhenAppLeaves();
};

}  // namespace game
