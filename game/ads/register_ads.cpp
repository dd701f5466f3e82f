#include "game/ads/register_ads.h"

#include "engine/core/registry.h"
#include "game/ads/mob_ads_network.h"

namespace game {

void RegisterAdsComponents() {
    BRAMBLE_REGISTER(MobAdsNetwork);
}

}  // namespace game
