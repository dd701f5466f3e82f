#pragma once

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tasks/task.h"

namespace game {

/// The ad placement of a scene: at its start it says whether this scene wants the banner and
/// whether an interstitial may follow it. On the main menu it also starts the ad service and
/// runs the privacy-policy popup.
class AdsScript : public engine::Component {
  public:
    /// The privacy-policy / personalisation popup.
    engine::Ref<engine::GameObject> personalizeObjectPopUp;
    /// Main-menu buttons hidden while the popup is up.
    std::vector<engine::Ref<engine::GameObject>> UIButtons;
    /// This scene wants the banner.
    bool showBannerAd = false;
    /// An interstitial may be shown at the next loading screen after this scene.
    bool showInterstitialAd = false;
    /// The exit confirmation's object, hidden while the popup is up.
    engine::Ref<engine::GameObject> exitPopUp;
    /// The last scan of the scene's audio sources.
    std::vector<engine::Ref<engine::AudioSource>> audios;
    /// Indices into UIButtons of buttons found already hidden; only appended while the scene lives.
    std::vector<int> buttonsWhichAreFalse;
    /// The main menu's website button.
    engine::Ref<engine::GameObject> websiteButton;

    /// Sets up the scene's adverts (and on the main menu the ad service and the popup).
    void Start() override;
    /// The menu's privacy-policy button: hides the buttons and the exit confirmation, shows the popup.
    void PrivacyPolicyButtonPressed();
    /// The popup's acknowledge button: closes it, stores "Consent" = 1, resumes time, and sets
    /// the other sounds to half volume.
    void PrivacyPolicyPopUpButtonPressed();
    /// After 1 s of game time: mutes the other sounds, shows the popup and stops time.
    engine::Task StopAnimations();

  private:
    void RecordHiddenButtons();
    void HideButtons();
    void RestoreButtons();
    void SetOtherVolumes(float volume);
};

}  // namespace game
