/*
 * Plays a rewarded video in the network's full-screen slot, reporting each refused show as an
 * event.
 */
#include "engine/ads/rewarded_video.h"

#include "engine/ads/ad_network.h"

namespace engine::ads {

RewardedVideo::~RewardedVideo() {
    if (AdNetwork* n = AdNetwork::Current()) n->Dismiss(*this);
}

void RewardedVideo::Show() {
    if (!IsLoaded()) {
        Raise(AdEvent::FailedToShow, "The video is not loaded");
        return;
    }
    AdNetwork* n = AdNetwork::Current();
    // The slot must be won first; a refused video keeps its state.
    if (!n || !n->ShowFullScreen(*this)) {
        Raise(AdEvent::FailedToShow, "Another advert is on screen");
        return;
    }
    SetState(AdState::Showing);
    Raise(AdEvent::Opening);
}

}  // namespace engine::ads
