#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace game {

/// The quit confirmation: the device's back key opens it; yes quits the app, no carries on.
class ExitPopUp : public engine::Component {
  public:
    /// The popup panel.
    engine::Ref<engine::GameObject> ExitPopBg;
    /// The dimming backdrop behind it.
    engine::Ref<engine::GameObject> blackTexture;
    /// Buttons hidden while the popup shows (all shown again by no).
    std::vector<engine::Ref<engine::GameObject>> arrayOfButtonsToHide;
    /// References kept for the content; no operation uses them.
    engine::Ref<engine::GameObject> pp_Page;
    engine::Ref<engine::AudioSource> buttonAudioSource;
    std::shared_ptr<engine::AudioClip> buttonClickSound;

    /// Hides the popup and the backdrop.
    void Start() override;
    /// A back key already held when this comes on (it closed the panel that had switched this
    /// off) is not a new request to quit: it is let go first.
    void OnEnable() override;
    /// Opens the popup while the back key is held and the popup is hidden; not for a press that
    /// a back-key button of another panel used (BackKeyButton, whose Update runs first), nor
    /// until such a held key is let go. After the frame's updates, so each panel had its turn.
    void LateUpdate() override;
    /// Quits the app.
    void YesButton();
    /// Hides the popup and shows every listed button.
    void NoButton();

  private:
    bool waitForRelease_ = false;
};

}  // namespace game
