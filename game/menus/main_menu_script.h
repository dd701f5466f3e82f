#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/fx/particle_system.h"
#include "engine/tasks/task.h"

namespace game {

/// The main menu ("1. Main Menu Scene"): the opening animation, the music that goes with the
/// player through every scene, the first-launch clearing of the game-wide arrays, and the play,
/// store, rate-us and website buttons. The store is a panel of this scene, opened behind a short
/// loading panel. The scene change to the stage selection is the play button's own
/// GoToNextSceneScript; the handler here only locks the menu and cheers.
class MainMenuScript : public engine::Component {
  public:
    /// The title picture; slides down at start.
    engine::Ref<engine::GameObject> title;
    /// The decorative windmill's sails (with a physics body), and how they spin: an angular
    /// impulse once at start, then an angular velocity (degrees per second) every frame.
    engine::Ref<engine::GameObject> windMill;
    float windMillTorque = 0;
    float windMillSpeed = 0;
    /// The menu's buttons; ppButton is the privacy-policy button, settingButton opens settings.
    engine::Ref<engine::GameObject> playButton, ppButton, rateUsButton, settingButton, storeButton;
    /// Carrier of the exit confirmation; switched off while the menu is locked.
    engine::Ref<engine::GameObject> exitPopUp;
    /// The app's identifier on the app store, appended to "market://details?id=".
    std::string rateUsLink;
    /// The game's web page.
    std::string websiteLink;
    /// The store panel, and the loading panel shown before it with its captions and bar.
    engine::Ref<engine::GameObject> store, loadingScene, loadingText, loadingAdText, loadingBar;
    /// This scene's music object, named "BGMusic".
    engine::Ref<engine::GameObject> bgMusicInstance;
    /// The music object kept alive across scenes now.
    static inline engine::Ref<engine::GameObject> bgMusic;
    /// Cheers played at the play button, one at random.
    std::vector<std::shared_ptr<engine::AudioClip>> cheerUpSounds;
    /// Ambient effect started at the end of the intro.
    engine::Ref<engine::ParticleSystem> environmentPS;

    /// Camera aspect, awake screen, music, first-launch clearing, windmill and the intro.
    void Start() override;
    /// Keeps the windmill turning at windMillSpeed.
    void Update() override;

    /// Play button: locks the menu and plays a cheer.
    void OnClickPlayButton();
    /// Store button: locks the menu and opens the store behind the loading panel.
    void OnClickStoreButton();
    /// Rate-us button: opens the app's store page.
    void OnClickRateUs();
    /// Website button: opens the web page.
    void WebsiteButtonPressed();
    /// The store panel's back button: empties the loading bar and unlocks the menu.
    void BackButtonPressed();
    /// Locks the menu: buttons not pressable, the play button still, the back key off.
    void DisableButton();
    /// Unlocks the menu (the play button keeps its scale).
    void EnableButton();

  private:
    void StartMusic();
    void PlayIntro();
    engine::Task ShowLoadingScene();
    engine::Task Loading();
    engine::Task ShowStore();
};

}  // namespace game
