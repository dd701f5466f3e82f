#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

/// The consent panel: asks once whether adverts may be personalised, stores the choice under
/// "ConsentSet" and starts the ad service. Once a choice is stored, every start of its scene
/// starts the ad service at once.
class ConcentAndPolicy : public engine::Component {
  public:
    engine::Ref<engine::GameObject> consentPanel;  ///< the question with Accept and Decline
    engine::Ref<engine::GameObject> privacyPanel;  ///< the privacy policy text
    /// The exit confirmation's object: switched off while the question is up, so the back key
    /// does not open "Leave the game?" behind it.
    engine::Ref<engine::GameObject> exitPopUp;

    /// Decides at creation, before any start of the scene stores a value of its own.
    void Awake() override;
    /// Personalised adverts allowed.
    void Accept();
    /// Non-personalised adverts only.
    void Decline();
    /// Opens the privacy policy.
    void ShowPrivacy();
    /// Closes the privacy policy.
    void PrivacyOkay();

  private:
    void Choose(int consent);
};

}  // namespace game
