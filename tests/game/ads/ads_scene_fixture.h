#pragma once

#include "engine/ads/ad_network.h"
#include "game/ads/mob_ads_network.h"
#include "tests/game/menus/menu_fixture.h"

namespace game::testing {

/// The game's real scenes with the local ad network (0.2 s to initialize, 0.5 s per load), a
/// device with network and the log captured.
class AdsSceneTest : public MenuTest {
  public:
    void SetUp() override {
        MenuTest::SetUp();
        engine::Prefs::DeleteKey("ConsentSet");  // a first start: no consent choice yet
        engine::ads::AdNetworkSettings s;
        s.initLatency = 0.2f;
        s.loadLatency = 0.5f;
        network = &engine::ads::AddAdNetwork(*engine, s);
        engine::Device::SetReachabilityOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        engine::Log::BeginCapture();
    }
    /// The "Ad request:" lines logged since `from` (an index into the captured lines).
    static std::vector<std::string> RequestsSince(size_t from = 0) {
        std::vector<std::string> out;
        const auto& lines = engine::Log::Captured();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind("Ad request:", 0) == 0) out.push_back(lines[i]);
        return out;
    }
    static bool AnyNonPersonalised(const std::vector<std::string>& requests) {
        for (const auto& r : requests)
            if (r.find("npa=1") != std::string::npos) return true;
        return false;
    }

    engine::ads::AdNetwork* network = nullptr;
};

}  // namespace game::testing
