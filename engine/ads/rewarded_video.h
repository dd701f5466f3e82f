#pragma once

#include "engine/ads/ad.h"

namespace engine::ads {

/// A full-screen video that grants a reward when watched to the end: opening, then earned
/// reward when its countdown runs out, then closed when the player closes it. Closing early
/// reports closed alone.
class RewardedVideo : public Ad {
  public:
    explicit RewardedVideo(std::string unitId) : Ad(AdKind::Rewarded, std::move(unitId)) {}
    ~RewardedVideo() override;

    /// Plays the loaded video. A video that is not loaded, or cannot be put on screen, reports
    /// failed to show instead.
    void Show();
};

}  // namespace engine::ads
