#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ads/ad_request.h"

namespace engine::ads {

/// The three kinds of advert the network serves.
enum class AdKind { Banner, Interstitial, Rewarded };
/// "banner", "interstitial" or "rewarded", as the request log line writes it.
std::string_view KindName(AdKind kind);

/// Where an advert is in its life.
enum class AdState {
    Idle,       ///< created, never loaded
    Loading,    ///< a load is under way
    Loaded,     ///< ready to show
    Failed,     ///< the last load failed
    Showing,    ///< on screen
    Closed,     ///< shown and closed (an interstitial or video is used up)
    Destroyed,  ///< destroyed by its owner; it reports nothing more
};

/// The events an advert reports. Each runs on the main thread between frames, however and
/// wherever the network raised it. Kinds use a subset: banners and interstitials report loaded,
/// failed to load, opening, closed and leaving the application; rewarded videos report loaded,
/// failed to load, opening, failed to show, earned reward and closed.
struct AdHandlers {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opening;
    std::function<void(const std::string& message)> failedToShow;
    std::function<void()> earnedReward;
    std::function<void()> closed;
    std::function<void()> leftApplication;
};

/// Which event Raise reports.
enum class AdEvent { Loaded, FailedToLoad, Opening, FailedToShow, EarnedReward, Closed, LeftApplication };

/// What banners, interstitials and rewarded videos share: a unit id, a state, the handlers and the
/// load through the running AdNetwork. Owned by the caller through a shared_ptr (make them with
/// std::make_shared); the network keeps only weak references.
class Ad : public std::enable_shared_from_this<Ad> {
  public:
    virtual ~Ad() = default;
    Ad(const Ad&) = delete;
    Ad& operator=(const Ad&) = delete;

    /// Banner, interstitial or rewarded video.
    AdKind kind() const { return kind_; }
    /// The ad unit this advert was created for.
    const std::string& unitId() const { return unitId_; }
    /// Where it is in its life.
    AdState state() const { return state_; }
    /// True once a load has completed and the advert has not been shown since.
    bool IsLoaded() const { return state_ == AdState::Loaded; }

    /// Registers the handlers (replacing any earlier ones).
    void SetHandlers(AdHandlers handlers) { handlers_ = std::move(handlers); }
    /// Unregisters every handler: later events are dropped.
    void ClearHandlers() { handlers_ = {}; }
    /// Starts loading with `request`; the outcome comes back as loaded or failed to load. A load
    /// while one is under way replaces it.
    void Load(const Request& request);

    /// Queues `event` (with `message` for failures) for delivery on the main thread at the start
    /// of the next frame. Safe to call from any thread; the network calls it for every event.
    void Raise(AdEvent event, std::string message = {});

  protected:
    Ad(AdKind kind, std::string unitId) : kind_(kind), unitId_(std::move(unitId)) {}
    /// Called by the network on the main thread when load number `ticket` ends.
    virtual void LoadFinished(int ticket, bool ok, const std::string& message);
    void SetState(AdState s) { state_ = s; }

  private:
    friend class AdNetwork;
    void Deliver(AdEvent event, const std::string& message);

    AdKind kind_;
    std::string unitId_;
    AdState state_ = AdState::Idle;
    AdHandlers handlers_;
    int loadTicket_ = 0;
};

}  // namespace engine::ads
