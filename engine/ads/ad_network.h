#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/ads/ad.h"
#include "engine/core/engine.h"

namespace engine::ads {

class Banner;
class AdCreative;

/// The network's test ad units: any unit id is served, these are the ones to use in development.
inline constexpr const char* kTestBannerId = "bramble-test/banner";
inline constexpr const char* kTestInterstitialId = "bramble-test/interstitial";
inline constexpr const char* kTestRewardedId = "bramble-test/rewarded";

/// How the local network behaves; read from the "ads" section of the project settings.
struct AdNetworkSettings {
    float initLatency = 0.3f;                  ///< seconds from Initialize to its completion
    float loadLatency = 1.0f;                  ///< seconds a load takes, success or failure
    float bannerFailureRate = 0;               ///< chance 0..1 that a banner load finds no advert
    float interstitialFailureRate = 0;         ///< likewise for interstitials
    float rewardedFailureRate = 0;             ///< likewise for rewarded videos
    float rewardedSeconds = 5;                 ///< length of a rewarded video
    unsigned seed = 1;                         ///< seed of the failure draws (runs repeat exactly)
    std::string bannerTemplate = "Ad Banner";  ///< creative of banners
    std::string interstitialTemplate = "Ad Interstitial";  ///< creative of interstitials
    std::string rewardedTemplate = "Ad Rewarded Video";    ///< creative of rewarded videos

    /// Settings from a JSON object with any of the fields above (others keep their defaults);
    /// rates are clamped to 0..1 and times to at least 0.
    static AdNetworkSettings FromJson(const nlohmann::json& j);
};

/// A local ad network standing in for a mobile ads service: no internet, adverts drawn by the
/// game itself. Loads complete or fail after a simulated latency (frame time, never the wall
/// clock), an offline device fails every load without reaching the network, and each request
/// the network receives is logged as one line
///
///     Ad request: interstitial unit=bramble-test/interstitial keywords=game extras=npa=1
///
/// Every event reaches the adverts' handlers on the main thread at the start of a frame,
/// whichever thread raised it (see Post). One network runs per engine; adverts find it through
/// Current().
class AdNetwork : public System {
  public:
    explicit AdNetwork(AdNetworkSettings settings = {});
    ~AdNetwork() override;

    /// The running network, or nullptr.
    static AdNetwork* Current();

    /// Starts the network; `completion` runs (main thread) after initLatency seconds. Each call
    /// starts its own initialization.
    void Initialize(std::function<void()> completion);
    /// True once an initialization has completed.
    bool initialized() const { return initialized_; }
    /// The app-pause-on-background setting: while it is on, a full-screen advert (interstitial or
    /// rewarded video) holds the game for as long as it is on screen (Engine::HoldGame), as a
    /// phone's app is paused behind it; the game goes on where it stood once the advert closes.
    /// Off, the game runs on behind the advert.
    void SetPauseOnBackground(bool pause);
    bool pauseOnBackground() const { return pauseOnBackground_; }

    /// Queues `fn` to run on the main thread at the start of the next frame, in the order
    /// posted. Safe from any thread: this is how events raised elsewhere reach the game.
    void Post(std::function<void()> fn);

    /// The full-screen advert on screen (interstitial or video), or nullptr.
    const Ad* fullScreenAd() const;
    /// Closes the full-screen advert, as its close button does.
    void CloseFullScreen();
    /// Presses the call-to-action of the full-screen advert or of the first banner shown.
    void ClickAdvert();
    /// The picture of the full-screen advert on screen, and of the first banner shown (null when
    /// there is none, or it could not be drawn).
    GameObject* fullScreenCreative() const;
    GameObject* bannerCreative() const;
    /// Seconds left of the rewarded video on screen (0 when none or watched).
    float rewardedSecondsLeft() const;

    /// Advances loads and videos by this frame's real time, then delivers queued events.
    void BeginFrame() override;

    // Used by the adverts.
    /// Receives a load: logs the request and schedules its outcome.
    void RequestLoad(const std::shared_ptr<Ad>& ad, int ticket, const Request& request);
    /// Puts `banner`'s strip on screen or takes it off.
    void SetBannerShown(const Banner& banner, bool shown);
    /// Puts `ad` on screen full size; false if another full-screen advert is up.
    bool ShowFullScreen(Ad& ad);
    /// Takes `ad` off the screen without an event (the advert is going away).
    void Dismiss(const Ad& ad);
    /// Destroys a creative's objects at the start of the next frame.
    void Retire(Ref<GameObject> root);

    AdNetworkSettings settings;
    /// Names the creative to draw an advert of `kind` with, asked each time one goes on screen (a
    /// banner when it appears, an interstitial or video when shown), so the app can word its own
    /// adverts for the player of the moment. Unset, or an empty name: the settings' template.
    std::function<std::string(AdKind kind)> creativePicker;

  private:
    // The creative template for an advert of `kind` going on screen now.
    std::string CreativeFor(AdKind kind) const;
    struct PendingLoad {
        std::weak_ptr<Ad> ad;
        int ticket;
        float left;
        bool ok;
        std::string message;
    };
    struct PendingInit {
        float left;
        std::function<void()> completion;
    };
    struct FullScreen {
        const Ad* ad = nullptr;
        std::weak_ptr<Ad> weak;
        std::unique_ptr<AdCreative> creative;
        float left = 0;
        bool rewarded = false;
    };
    void Advance(float dt);
    // Takes or gives back the engine's hold, as the full-screen advert and the setting ask.
    void UpdateHold();
    void DeliverQueued();
    float FailureRate(AdKind kind) const;

    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
    std::vector<PendingInit> inits_;
    std::vector<PendingLoad> loads_;
    std::map<const Banner*, std::unique_ptr<AdCreative>> banners_;
    std::vector<Ref<GameObject>> retired_;
    FullScreen full_;
    std::mt19937 rng_;
    bool initialized_ = false;
    bool pauseOnBackground_ = false;
    bool holding_ = false;  // this network holds the game (one hold at most)
    AdNetwork* previous_ = nullptr;
};

/// Makes the ad network and adds it to `engine`.
AdNetwork& AddAdNetwork(Engine& engine, AdNetworkSettings settings = {});

}  // namespace engine::ads
