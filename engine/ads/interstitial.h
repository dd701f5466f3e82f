#pragma once

#include "engine/ads/ad.h"

namespace engine::ads {

/// A full-screen advert with a close button. Shown once per load: after it is closed it must be
/// loaded again (or replaced).
class Interstitial : public Ad {
  public:
    explicit Interstitial(std::string unitId) : Ad(AdKind::Interstitial, std::move(unitId)) {}
    ~Interstitial() override;

    /// Puts the loaded advert on screen (opening, then closed when the player closes it). Does
    /// nothing unless IsLoaded.
    void Show();
    /// Takes it off the screen if shown; it reports nothing more.
    void Destroy();
};

}  // namespace engine::ads
