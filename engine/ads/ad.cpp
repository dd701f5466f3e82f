/*
 * Carries an advert through loading and passes its events to the owner's handlers. Load hands the
 * request to the running network under a new ticket, and LoadFinished accepts only the answer to
 * the latest one. Raise posts the event to the network's queue, from which Deliver later calls the
 * matching handler. The state therefore changes before the handler hears of it.
 */
#include "engine/ads/ad.h"

#include "engine/ads/ad_network.h"
#include "engine/core/log.h"

namespace engine::ads {

std::string_view KindName(AdKind kind) {
    switch (kind) {
        case AdKind::Banner:
            return "banner";
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
    }
    return "unknown";
}

void Ad::Load(const Request& request) {
    if (state_ == AdState::Destroyed) return;
    state_ = AdState::Loading;
    // A second Load during the first raises the ticket from 1 to 2, so the late answer to 1 no
    // longer matches in LoadFinished.
    ++loadTicket_;
    if (AdNetwork* network = AdNetwork::Current())
        network->RequestLoad(shared_from_this(), loadTicket_, request);
    else
        Log::Warning("Ads: no ad network is running; the " + std::string(KindName(kind_)) +
                     " load is dropped");
}

void Ad::LoadFinished(int ticket, bool ok, const std::string& message) {
    // A load replaced by a newer one, or an advert destroyed meanwhile, reports nothing.
    if (ticket != loadTicket_ || state_ != AdState::Loading) return;
    state_ = ok ? AdState::Loaded : AdState::Failed;
    Raise(ok ? AdEvent::Loaded : AdEvent::FailedToLoad, message);
}

void Ad::Raise(AdEvent event, std::string message) {
    AdNetwork* network = AdNetwork::Current();
    if (!network) return;
    // The queued event holds only a weak reference, so it neither prolongs the advert's life nor
    // touches one its owner has released.
    std::weak_ptr<Ad> self = weak_from_this();
    network->Post([self, event, message = std::move(message)] {
        if (auto ad = self.lock()) ad->Deliver(event, message);
    });
}

void Ad::Deliver(AdEvent event, const std::string& message) {
    // The advert may have been destroyed between Raise and this call, so the state is checked
    // again here.
    if (state_ == AdState::Destroyed) return;
    // Handlers are read now, on the main thread, so one unregistered meanwhile is not called. A
    // copy, because a handler may unregister the handlers while it runs.
    const AdHandlers h = handlers_;
    switch (event) {
        case AdEvent::Loaded:
            if (h.loaded) h.loaded();
            break;
        case AdEvent::FailedToLoad:
            if (h.failedToLoad) h.failedToLoad(message);
            break;
        case AdEvent::Opening:
            if (h.opening) h.opening();
            break;
        case AdEvent::FailedToShow:
            if (h.failedToShow) h.failedToShow(message);
            break;
        case AdEvent::EarnedReward:
            if (h.earnedReward) h.earnedReward();
            break;
        case AdEvent::Closed:
            if (h.closed) h.closed();
            break;
        case AdEvent::LeftApplication:
            if (h.leftApplication) h.leftApplication();
            break;
    }
}

}  // namespace engine::ads
