#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

namespace game {

/// Diagnostics panel: one button per ad service operation, and counters of the rewarded
/// video's success and fail actions.
class AdsCallingScript : public engine::Component {
  public:
    int success = 0;                         ///< success actions run
    int fails = 0;                           ///< fail actions run
    engine::Ref<engine::Text> successCount;  ///< shows `success`
    engine::Ref<engine::Text> failCOunt;     ///< shows `fails`

    /// Starts the ad service and zeroes both counter texts.
    void InitializeAds();
    void ShowIntersitial();
    void ShowBanner();
    void HideBanner();
    /// Shows the rewarded video with this panel's counters as its actions.
    void ShowRewardedAd();
    /// Counts a success action.
    void RewardSuccessfull();
    /// Counts a fail action.
    void RewardFailed();
};

}  // namespace game
