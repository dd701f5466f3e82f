// The local ad network: latency on frame time, failures, offline loads, the request log line,
// the rewarded video's countdown and events raised on other threads.
#include <gtest/gtest.h>

#include <thread>

#include <nlohmann/json.hpp>

#include "engine/ads/ad_network.h"
#include "engine/ads/banner.h"
#include "engine/ads/interstitial.h"
#include "engine/ads/rewarded_video.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"

namespace engine::ads {
namespace {

// Drives adverts through a local network that answers on engine ticks, so latencies and countdowns
// are advanced by hand and no test sleeps. A typical test builds an advert, gives it handlers that
// append to one shared list, loads it, ticks past the latency and compares the list with the
// expected order of events. Reachability and the failure rates steer a load towards success or
// failure. The fixture puts the device online before a test, and the network keeps an advert on
// screen only as long as its owner holds it.
class AdNetworkTest : public ::testing::Test {
  protected:
    AdNetworkTest() : network(AddAdNetwork(engine, Settings())) {
        Device::SetReachabilityOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
        Log::BeginCapture();
    }
    // The reachability override and the log capture are set through static calls, outside the
    // engine member, so they must be undone here or the next test would start with them.
    ~AdNetworkTest() override {
        Log::EndCapture();
        Device::ResetForTests();
    }
    // Static because the constructor's initialiser list calls it while the fixture is still being
    // built. With frames of 0.1 s, a load takes 5 frames and a rewarded video 30.
    static AdNetworkSettings Settings() {
        AdNetworkSettings s;
        s.initLatency = 0.2f;
        s.loadLatency = 0.5f;
        s.rewardedSeconds = 3;
        return s;
    }
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) engine.Tick(dt);
    }
    /// Handlers that record what was delivered, in order.
    AdHandlers Recorder() {
        // The handlers write through the fixture pointer, so an advert holding them must not
        // outlive the fixture; the tests keep their adverts in local variables for that.
        AdHandlers h;
        h.loaded = [this] { seen.push_back("loaded"); };
        h.failedToLoad = [this](const std::string& m) { seen.push_back("failed: " + m); };
        h.opening = [this] { seen.push_back("opening"); };
        h.failedToShow = [this](const std::string& m) { seen.push_back("failedToShow: " + m); };
        h.earnedReward = [this] { seen.push_back("reward"); };
        h.closed = [this] { seen.push_back("closed"); };
        h.leftApplication = [this] { seen.push_back("left"); };
        return h;
    }
    static Request NonPersonalised() {
        return RequestBuilder().AddKeyword("game").AddExtra("npa", "1").Build();
    }

    // Must stay declared before the network reference, which is bound by passing this engine to
    // AddAdNetwork; members are initialised in declaration order.
    Engine engine;
    AdNetwork& network;
    std::vector<std::string> seen;
};

TEST_F(AdNetworkTest, LoadCompletesAfterTheLatencyAndLogsTheRequest) {
    auto ad = std::make_shared<Interstitial>("unit-a");
    ad->SetHandlers(Recorder());
    ad->Load(NonPersonalised());
    EXPECT_TRUE(Log::Saw("Ad request: interstitial unit=unit-a keywords=game extras=npa=1"));
    Frames(4);  // 0.4 s: still loading
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(ad->state(), AdState::Loading);
    // The fifth frame brings the total to 0.5 s, which is the load latency.
    Frames(1);
    EXPECT_TRUE(ad->IsLoaded());
    EXPECT_EQ(seen, std::vector<std::string>{"loaded"});
}

TEST_F(AdNetworkTest, FailuresOfflineNoFillAndMissingUnit) {
    struct Case {
        const char* name;
        bool offline;
        float rate;
        std::string unit;
        const char* message;
    };
    // Each case has one cause of failure: no connection, a failure rate of 1, or an empty unit id
    // with the rate at 0 so that chance plays no part.
    for (const Case& c : {Case{"offline", true, 0, "u", "Network error: the device is offline"},
                          Case{"no fill", false, 1, "u", "No fill: no advert to show for this request"},
                          Case{"no unit", false, 0, "", "Invalid request: no ad unit id"}}) {
        SCOPED_TRACE(c.name);
        seen.clear();
        Log::BeginCapture();
        if (c.offline) Device::SetReachabilityOverride(NetworkReachability::NotReachable);
        network.settings.interstitialFailureRate = c.rate;
        auto ad = std::make_shared<Interstitial>(c.unit);
        ad->SetHandlers(Recorder());
        ad->Load(NonPersonalised());
        Frames(5);
        EXPECT_EQ(ad->state(), AdState::Failed);
        EXPECT_EQ(seen, std::vector<std::string>{std::string("failed: ") + c.message});
        // Only a request that left the device is logged as received.
        EXPECT_EQ(Log::SawPart("Ad request: interstitial unit=" + c.unit + " "), !c.offline);
        // The offline case comes first, so without this the later cases would report a network
        // error too.
        Device::SetReachabilityOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
    }
}

TEST_F(AdNetworkTest, BannerAppearsWhenLoadedAndHidesAndShows) {
    auto banner = std::make_shared<Banner>("b", BannerSize::Smart, BannerPosition::Top);
    banner->Load(NonPersonalised());
    banner->Hide();  // a hide during the load does not stop the banner appearing when it arrives
    // No Show is called before the check: a banner comes up by itself once its 0.5 s load is done.
    Frames(5);
    EXPECT_TRUE(banner->visible());
    banner->Hide();
    EXPECT_FALSE(banner->visible());
    banner->Show();
    EXPECT_TRUE(banner->visible());
    banner->Destroy();
    EXPECT_FALSE(banner->visible());
}

TEST_F(AdNetworkTest, InterstitialShowsOnceAndReportsOpeningAndClosed) {
    auto ad = std::make_shared<Interstitial>("unit-a");
    ad->SetHandlers(Recorder());
    // This early call leaves no trace in the list checked below, whereas a rewarded video in the
    // same position reports failedToShow.
    ad->Show();  // not loaded: nothing
    ad->Load(NonPersonalised());
    Frames(5);
    ad->Show();
    // The network takes the advert as its full-screen one within Show itself, before another frame
    // runs.
    EXPECT_EQ(network.fullScreenAd(), ad.get());
    Frames(1);
    network.ClickAdvert();
    network.CloseFullScreen();
    Frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opening", "left", "closed"}));
    EXPECT_EQ(network.fullScreenAd(), nullptr);
    EXPECT_FALSE(ad->IsLoaded());  // used up
}

TEST_F(AdNetworkTest, RewardedVideoRewardsOnlyWhenWatchedToTheEnd) {
    auto watched = std::make_shared<RewardedVideo>("r");
    watched->SetHandlers(Recorder());
    watched->Load(NonPersonalised());
    Frames(5);
    watched->Show();
    Frames(29);  // 2.9 s of a 3 s video, counted in real time even with the game paused
    engine.clock().timeScale = 0;
    EXPECT_GT(network.rewardedSecondsLeft(), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opening"}));
    // The time scale is 0 for these two frames, yet 2.9 s + 0.2 s = 3.1 s passes the 3 s length
    // and earns the reward.
    Frames(2);
    network.CloseFullScreen();
    Frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opening", "reward", "closed"}));

    seen.clear();
    auto early = std::make_shared<RewardedVideo>("r");
    early->SetHandlers(Recorder());
    early->Load(NonPersonalised());
    // The time scale is still 0 from the first half, so this load also shows that the latency runs
    // on real time.
    Frames(5);
    early->Show();
    Frames(10);
    network.CloseFullScreen();
    // Four seconds is longer than the whole video, so a reward still counting down after the early
    // close would turn up here.
    Frames(40);
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opening", "closed"}));
}

TEST_F(AdNetworkTest, WithThePauseSettingAFullScreenAdvertHoldsTheGameWhileItIsOnScreen) {
    // Off (the setting's default): the game runs on behind the advert.
    auto first = std::make_shared<Interstitial>("a");
    first->Load(NonPersonalised());
    Frames(6);
    first->Show();
    Frames(1);
    EXPECT_FALSE(engine.gameHeld());
    network.CloseFullScreen();

    network.SetPauseOnBackground(true);
    auto inter = std::make_shared<Interstitial>("a");
    inter->Load(NonPersonalised());
    Frames(6);
    EXPECT_FALSE(engine.gameHeld());
    inter->Show();
    EXPECT_TRUE(engine.gameHeld());
    const double gameTime = engine.clock().time;
    Frames(30);
    // Exact equality is meant: 30 frames under a held game must not move the game clock at all.
    EXPECT_EQ(engine.clock().time, gameTime);
    network.CloseFullScreen();
    EXPECT_FALSE(engine.gameHeld());
    Frames(1);
    EXPECT_GT(engine.clock().time, gameTime);

    // A rewarded video holds the game too, and still counts down its own real time.
    seen.clear();
    auto video = std::make_shared<RewardedVideo>("r");
    video->SetHandlers(Recorder());
    video->Load(NonPersonalised());
    Frames(6);
    video->Show();
    EXPECT_TRUE(engine.gameHeld());
    Frames(31);
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opening", "reward"}));
    // Earning the reward does not end the hold; the video stays on screen until it is closed or
    // dropped.
    EXPECT_TRUE(engine.gameHeld());
    // Switching the setting off gives the game back at once; a video dropped by its owner too.
    network.SetPauseOnBackground(false);
    EXPECT_FALSE(engine.gameHeld());
    network.SetPauseOnBackground(true);
    EXPECT_TRUE(engine.gameHeld());
    // This is the only owner. The network does not keep the advert alive, so dropping it clears
    // the full-screen slot and releases the game without a closing call.
    video.reset();
    EXPECT_FALSE(engine.gameHeld());
    EXPECT_EQ(network.fullScreenAd(), nullptr);
}

TEST_F(AdNetworkTest, TheAppIsAskedForTheCreativeEachTimeAnAdvertGoesOnScreen) {
    std::vector<AdKind> asked;
    network.creativePicker = [&](AdKind kind) {
        asked.push_back(kind);
        return std::string();  // the settings' template
    };
    auto banner = std::make_shared<Banner>("b", BannerSize::Smart, BannerPosition::Top);
    banner->Load(NonPersonalised());
    auto inter = std::make_shared<Interstitial>("i");
    inter->Load(NonPersonalised());
    Frames(6);
    // The interstitial has loaded by now as well, but loading alone asks for no creative; only
    // going on screen does.
    EXPECT_EQ(asked, std::vector<AdKind>{AdKind::Banner});  // the banner appeared when it loaded
    banner->Hide();
    banner->Show();
    inter->Show();
    // No frame runs after the two Show calls, so the picker is called inside Show, and a banner
    // shown again asks again.
    EXPECT_EQ(asked, (std::vector<AdKind>{AdKind::Banner, AdKind::Banner, AdKind::Interstitial}));
}

TEST_F(AdNetworkTest, RewardedVideoNotLoadedFailsToShow) {
    auto ad = std::make_shared<RewardedVideo>("r");
    ad->SetHandlers(Recorder());
    ad->Show();
    Frames(1);
    EXPECT_EQ(seen, std::vector<std::string>{"failedToShow: The video is not loaded"});
}

TEST_F(AdNetworkTest, UnregisteredHandlersAndDroppedAdvertsHearNothing) {
    auto cleared = std::make_shared<Interstitial>("a");
    cleared->SetHandlers(Recorder());
    cleared->Load(NonPersonalised());
    cleared->ClearHandlers();
    auto dropped = std::make_shared<Interstitial>("b");
    dropped->SetHandlers(Recorder());
    dropped->Load(NonPersonalised());
    // Dropped while its load is still pending. The 10 frames that follow are twice the latency, so
    // a late answer would have reached the recorder.
    dropped.reset();
    Frames(10);
    EXPECT_TRUE(seen.empty());
    // Clearing the handlers silences the events but does not cancel the load.
    EXPECT_TRUE(cleared->IsLoaded());
}

TEST_F(AdNetworkTest, EventsRaisedOnAnotherThreadRunOnTheMainThread) {
    auto ad = std::make_shared<Interstitial>("a");
    std::thread::id ranOn;
    int runs = 0;
    AdHandlers h;
    h.closed = [&] {
        ranOn = std::this_thread::get_id();
        ++runs;
    };
    ad->SetHandlers(h);
    std::thread other([&] { ad->Raise(AdEvent::Closed); });
    // Joining first makes it certain that the event was raised, so a count of 0 means it is
    // waiting, and the counter is read without a race.
    other.join();
    EXPECT_EQ(runs, 0);  // queued, not run on the raising thread
    Frames(1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(AdNetworkTest, InitializeCompletesOnFrameTime) {
    int done = 0;
    network.Initialize([&] { ++done; });
    Frames(1);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(network.initialized());
    // One frame is 0.1 s, short of the 0.2 s start latency; two more make 0.3 s, clearly past it.
    Frames(2);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(network.initialized());
}

TEST(AdNetworkSettingsTest, ReadsAndClampsTheProjectSection) {
    // A latency of -2 rises to 0, a rate of 3 drops to 1, 7 seconds is kept, and the absent start
    // latency takes the default.
    auto s = AdNetworkSettings::FromJson(
        nlohmann::json::parse(R"({"loadLatency": -2, "bannerFailureRate": 3, "rewardedSeconds": 7})"));
    EXPECT_EQ(s.loadLatency, 0);
    EXPECT_EQ(s.bannerFailureRate, 1);
    EXPECT_EQ(s.rewardedSeconds, 7);
    EXPECT_EQ(s.initLatency, AdNetworkSettings{}.initLatency);
}

}  // namespace
}  // namespace engine::ads
