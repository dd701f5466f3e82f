// The hidden diagnostics scene: one button per ad service operation and the rewarded video's
// counters.
#include "tests/game/ads/ads_scene_fixture.h"

namespace game::testing {
namespace {

TEST_F(AdsSceneTest, TheDiagnosticsPanelDrivesEveryOperationAndCountsTheVideosOutcomes) {
    Open("AdsDebug");
    Run(0.1f);
    Click("/Canvas/Panel/Rewarded");  // nothing loaded yet: the fail action
    EXPECT_EQ(TextOf("/Canvas/Panel/Fail Count"), "1");
    Click("/Canvas/Panel/Initialize");
    // Initialize sets the counters back, so the failure counted above is gone and the final counts
    // cover only what follows.
    EXPECT_EQ(TextOf("/Canvas/Panel/Fail Count"), "0");
    EXPECT_EQ(TextOf("/Canvas/Panel/Success Count"), "0");
    // The fixture's network needs 0.2 s to initialize and 0.5 s to load, so one second covers
    // both.
    Run(1.0f);
    ASSERT_TRUE(MobAdsNetwork::instance->initialized);
    ASSERT_TRUE(MobAdsNetwork::bannerView && MobAdsNetwork::bannerView->visible());
    Click("/Canvas/Panel/Hide Banner");
    EXPECT_FALSE(MobAdsNetwork::bannerView->visible());
    Click("/Canvas/Panel/Show Banner");
    EXPECT_TRUE(MobAdsNetwork::bannerView->visible());
    Click("/Canvas/Panel/Interstitial");
    ASSERT_EQ(network->fullScreenAd(), MobAdsNetwork::interstitial.get());
    network->CloseFullScreen();
    Run(0.1f);
    Click("/Canvas/Panel/Rewarded");
    // The video must play to its end before it is closed, or no success would be counted; the
    // fixture leaves its length at the default.
    Run(5.2f);
    network->CloseFullScreen();
    Run(0.1f);
    EXPECT_EQ(TextOf("/Canvas/Panel/Success Count"), "1");
    EXPECT_EQ(TextOf("/Canvas/Panel/Fail Count"), "0");
}

}  // namespace
}  // namespace game::testing
