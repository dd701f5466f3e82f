#include "engine/ads/banner.h"

#include "engine/ads/ad_network.h"

namespace engine::ads {

Banner::Banner(std::string unitId, BannerSize size, BannerPosition position)
    : Ad(AdKind::Banner, std::move(unitId)), size_(size), position_(position) {}

Banner::~Banner() {
    if (AdNetwork* n = AdNetwork::Current()) n->SetBannerShown(*this, false);
}

void Banner::Show() {
    wanted_ = true;
    if (state() == AdState::Loaded) SetVisible(true);
}

void Banner::Hide() {
    wanted_ = false;
    SetVisible(false);
}

void Banner::Destroy() {
    SetVisible(false);
    SetState(AdState::Destroyed);
}

void Banner::LoadFinished(int ticket, bool ok, const std::string& message) {
    bool wasLoading = state() == AdState::Loading;
    Ad::LoadFinished(ticket, ok, message);
    // A banner appears as soon as it arrives, like any banner network's: a Hide made during the
    // load is the owner's to apply again once it hears of the load.
    if (wasLoading && ok && state() == AdState::Loaded) SetVisible(true);
    if (wasLoading && !ok) SetVisible(false);
}

void Banner::SetVisible(bool on) {
    if (on == visible_) return;
    visible_ = on;
    if (AdNetwork* n = AdNetwork::Current()) n->SetBannerShown(*this, on);
}

}  // namespace engine::ads
