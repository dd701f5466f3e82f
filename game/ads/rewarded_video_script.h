#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event.h"

namespace game {

/// The rewarded-video offer: the offer popup, the video through the ad service, and the popups
/// for a video that is not available and for a device without network. A watched video adds
/// `rewardCoins` to "TotalCoins".
class RewardedVideoScript : public engine::Component {
  public:
    /// The offer buttons (made non-interactive while an offer is open).
    std::vector<engine::Ref<engine::Button>> videoAdButton;
    engine::Ref<engine::GameObject> NoInternetPopUp;                 ///< shown without network
    engine::Ref<engine::GameObject> RewardedVideoNotAvailablePopUp;  ///< shown when no video can play
    engine::Ref<engine::GameObject> videoAdPopUp;                    ///< the offer popup
    /// Index of the offer button pressed last.
    int number = 0;
    /// Coins a watched video adds to the balance.
    int rewardCoins = 100;
    /// Runs once the reward is added, so what shows or keeps the balance reads it again (the
    /// store's coin panel).
    engine::UiEvent onRewardGranted;
    /// Optional text of the offer that names the reward ("{coins}" is replaced by rewardCoins).
    engine::Ref<engine::Text> offerText;

    /// Fills in the offer's text.
    void Start() override;
    /// An offer button (passing its own index): stops time, locks the offers, opens the offer.
    void VideoAdButtonPressed(int index);
    /// Watch: plays the video through the ad service, or shows the no-internet popup.
    void ShowRewardedAd();
    /// Closes the offer popup.
    void YesPressed();
    /// Declines: time and offers back, offer closed.
    void NoPressed();
    /// The video's reward: adds the coins, closes the offer, time and offers back.
    void RewardSuccessfull();
    /// No video could be shown: the not-available popup.
    void RewardFailed();
    /// The not-available popup's OK.
    void OKBtn();
    /// The no-internet popup's OK.
    void OKButtonPressed();

  private:
    void SetOffersInteractable(bool on);
};

}  // namespace game
