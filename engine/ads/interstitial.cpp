/*
 * Presents an interstitial through the network's single full-screen slot and gives that slot up on
 * destruction.
 */
#include "engine/ads/interstitial.h"

#include "engine/ads/ad_network.h"

namespace engine::ads {

Interstitial::~Interstitial() {
    if (AdNetwork* n = AdNetwork::Current()) n->Dismiss(*this);
}

void Interstitial::Show() {
    if (!IsLoaded()) return;
    AdNetwork* n = AdNetwork::Current();
    // A refused show leaves the advert loaded and raises nothing.
    if (!n || !n->ShowFullScreen(*this)) return;
    SetState(AdState::Showing);
    Raise(AdEvent::Opening);
}

void Interstitial::Destroy() {
    if (AdNetwork* n = AdNetwork::Current()) n->Dismiss(*this);
    SetState(AdState::Destroyed);
}

}  // namespace engine::ads
