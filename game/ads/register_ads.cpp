/*
 * Makes the ad service and its companion components known to the engine's registry.
 */
#include "game/ads/register_ads.h"

#include "engine/core/registry.h"
#include "game/ads/ads_calling_script.h"
#include "game/ads/ads_script.h"
#include "game/ads/concent_and_policy.h"
#include "game/ads/mob_ads_network.h"
#include "game/ads/rewarded_video_script.h"

namespace game {

// A component type added to this group needs its own line here.
void RegisterAdsComponents() {
    BRAMBLE_REGISTER(MobAdsNetwork);
    BRAMBLE_REGISTER(AdsScript);
    BRAMBLE_REGISTER(RewardedVideoScript);
    BRAMBLE_REGISTER(ConcentAndPolicy);
    BRAMBLE_REGISTER(AdsCallingScript);
}

}  // namespace game
