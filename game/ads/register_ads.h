#pragma once

namespace game {

/// Registers the ad service and the components that place adverts and ask for consent.
void RegisterAdsComponents();

}  // namespace game
