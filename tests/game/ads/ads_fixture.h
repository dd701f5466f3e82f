#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ads/ad_network.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/prefs/prefs.h"
#include "game/ads/mob_ads_network.h"
#include "game/state/game_manager.h"

namespace game::testing {

/// An engine with the local ad network (0.2 s to initialize, 0.5 s per load, 2 s videos), an
/// in-memory preference store, a device with network and the log captured.
class AdsTest : public ::testing::Test {
  protected:
    AdsTest() : network(engine::ads::AddAdNetwork(e, Settings())) {
        EXPECT_TRUE(store.Open(engine::PreferenceStore::inMemory));
        engine::Prefs::Bind(&store);
        engine::Device::SetReachabilityOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        GameManager::ResetToTypeInitialisation();
        engine::Log::BeginCapture();
    }
    ~AdsTest() override {
        e.UnloadAll();
        engine::Log::EndCapture();
        engine::Prefs::Bind(nullptr);
        engine::Device::ResetForTests();
        GameManager::ResetToTypeInitialisation();
    }
    static engine::ads::AdNetworkSettings Settings() {
        engine::ads::AdNetworkSettings s;
        s.initLatency = 0.2f;
        s.loadLatency = 0.5f;
        s.rewardedSeconds = 2;
        return s;
    }
    /// A wrapper on its own object, as a scene would hold it.
    MobAdsNetwork& Wrapper(std::vector<std::string> interstitialIds = {"inter-0"}) {
        auto& o = e.CreateObject("MobAdsNetwork");
        auto& w = o.AddComponent<MobAdsNetwork>();
        w.InterstitialIds = std::move(interstitialIds);
        return w;
    }
    /// Frames of 0.1 s.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) e.Tick(0.1f);
    }
    /// Starts the ads service and waits until the first loads are done.
    void InitializeAndLoad(MobAdsNetwork& w) {
        w.InitializeAds();
        Frames(8);
    }
    static void Offline() {
        engine::Device::SetReachabilityOverride(engine::NetworkReachability::NotReachable);
    }
    /// The "Ad request:" lines logged so far.
    static std::vector<std::string> Requests() {
        std::vector<std::string> out;
        for (const auto& line : engine::Log::Captured())
            if (line.rfind("Ad request:", 0) == 0) out.push_back(line);
        return out;
    }
    /// The unit ids of the interstitial requests logged so far, in order.
    static std::vector<std::string> InterstitialUnits() {
        std::vector<std::string> out;
        for (const auto& line : Requests()) {
            auto at = line.find("interstitial unit=");
            if (at == std::string::npos) continue;
            at += 18;
            out.push_back(line.substr(at, line.find(' ', at) - at));
        }
        return out;
    }

    engine::Engine e;
    engine::ads::AdNetwork& network;
    engine::PreferenceStore store;
};

}  // namespace game::testing
