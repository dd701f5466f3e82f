/*
 * Simulates an advert service inside the engine's frame loop. Requests and initializations become
 * entries with a countdown, which BeginFrame runs down by real frame time. Finished loads go
 * straight back to their adverts, while events and completions pass through a mutex-guarded queue
 * that is drained at the end of the same BeginFrame. One slot holds the full-screen advert and a
 * map holds the banners on screen; the state of that slot also decides whether the engine's game
 * is held.
 */
#include "engine/ads/ad_network.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/ads/ad_creative.h"
#include "engine/ads/banner.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/device/device.h"

namespace engine::ads {
namespace {

// The network constructed last; each one remembers its predecessor and puts it back when
// destroyed, so nested networks must end in reverse order of creation.
AdNetwork* gCurrent = nullptr;
// Frame times add up with rounding: a wait this close to its end is over.
constexpr float kDue = 1e-4f;

// The fallback is clamped as well; a configured 1.5 becomes 1.
float Rate(const nlohmann::json& j, const char* key, float fallback) {
    return std::clamp(j.value(key, fallback), 0.0f, 1.0f);
}

float Seconds(const nlohmann::json& j, const char* key, float fallback) {
    return std::max(j.value(key, fallback), 0.0f);
}

}  // namespace

AdNetworkSettings AdNetworkSettings::FromJson(const nlohmann::json& j) {
    AdNetworkSettings s;
    // value() throws on anything but an object, so a missing or null section has to end here with
    // the defaults.
    if (!j.is_object()) return s;
    s.initLatency = Seconds(j, "initLatency", s.initLatency);
    s.loadLatency = Seconds(j, "loadLatency", s.loadLatency);
    s.bannerFailureRate = Rate(j, "bannerFailureRate", s.bannerFailureRate);
    s.interstitialFailureRate = Rate(j, "interstitialFailureRate", s.interstitialFailureRate);
    s.rewardedFailureRate = Rate(j, "rewardedFailureRate", s.rewardedFailureRate);
    s.rewardedSeconds = Seconds(j, "rewardedSeconds", s.rewardedSeconds);
    s.seed = j.value("seed", s.seed);
    s.bannerTemplate = j.value("bannerTemplate", s.bannerTemplate);
    s.interstitialTemplate = j.value("interstitialTemplate", s.interstitialTemplate);
    s.rewardedTemplate = j.value("rewardedTemplate", s.rewardedTemplate);
    return s;
}

// rng_ can read the settings member because that is declared before it; the parameter s has been
// moved from by then.
AdNetwork::AdNetwork(AdNetworkSettings s) : settings(std::move(s)), rng_(settings.seed) {
    previous_ = gCurrent;
    gCurrent = this;
}

AdNetwork::~AdNetwork() {
    // Creatives go first: their objects may still be alive when a test ends the network early.
    banners_.clear();
    // Destroying a creative retires its root through Current(), so gCurrent must still be this
    // network here, and retired_ is emptied only afterwards.
    full_ = {};
    if (holding_ && Engine::Exists()) Engine::Get().HoldGame(false);
    retired_.clear();
    gCurrent = previous_;
}

AdNetwork* AdNetwork::Current() {
    return gCurrent;
}

void AdNetwork::Initialize(std::function<void()> completion) {
    inits_.push_back({settings.initLatency, std::move(completion)});
}

void AdNetwork::SetPauseOnBackground(bool pause) {
    pauseOnBackground_ = pause;
    UpdateHold();
}

// Calls the engine only when the wanted hold differs from holding_, so each hold taken is given
// back once. Call it after every change to full_.ad or the setting.
void AdNetwork::UpdateHold() {
    const bool hold = pauseOnBackground_ && full_.ad != nullptr;
    if (hold == holding_ || !Engine::Exists()) return;
    holding_ = hold;
    Engine::Get().HoldGame(hold);
}

void AdNetwork::Post(std::function<void()> fn) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(fn));
}

const Ad* AdNetwork::fullScreenAd() const {
    return full_.ad;
}

GameObject* AdNetwork::fullScreenCreative() const {
    return full_.creative ? full_.creative->root() : nullptr;
}

// The map is ordered by address, so the first banner is not necessarily the one shown earliest.
GameObject* AdNetwork::bannerCreative() const {
    for (const auto& [banner, creative] : banners_)
        if (creative && creative->root()) return creative->root();
    return nullptr;
}

// The last frame can take the time below zero: 0.01 s left less a 0.016 s frame gives -0.006,
// reported as 0.
float AdNetwork::rewardedSecondsLeft() const {
    return full_.ad && full_.ad->kind() == AdKind::Rewarded ? std::max(full_.left, 0.0f) : 0.0f;
}

void AdNetwork::CloseFullScreen() {
    if (!full_.ad) return;
    // Locked before the slot is emptied, because that clears the weak reference too. This may run
    // from the creative's own Close button, whose object lives on because the creative only hides
    // and retires it.
    auto ad = full_.weak.lock();
    full_ = {};
    UpdateHold();
    if (!ad) return;
    ad->SetState(AdState::Closed);
    ad->Raise(AdEvent::Closed);
}

void AdNetwork::ClickAdvert() {
    if (full_.ad) {
        if (auto ad = full_.weak.lock()) ad->Raise(AdEvent::LeftApplication);
        return;
    }
    // A banner's click opens the advertiser's page over the game and leaves for it.
    for (auto& [banner, creative] : banners_) {
        // Map keys are const, but raising an event needs a mutable advert; the lock yields nothing
        // if no shared_ptr owns the banner.
        if (auto ad = const_cast<Banner*>(banner)->weak_from_this().lock()) {
            ad->Raise(AdEvent::Opening);
            ad->Raise(AdEvent::LeftApplication);
            ad->Raise(AdEvent::Closed);
        }
        return;
    }
}

// Decides the outcome at once and delays only its delivery. The advert is held weakly, so a
// pending load does not keep it alive. Only online requests with a unit id draw a random number,
// so the same seed and order of requests give the same failures.
void AdNetwork::RequestLoad(const std::shared_ptr<Ad>& ad, int ticket, const Request& request) {
    PendingLoad load{ad, ticket, settings.loadLatency, true, {}};
    if (Device::Reachability() == NetworkReachability::NotReachable) {
        // An offline device's request never reaches the network: nothing is logged as received,
        // and the load fails as a real one would.
        load.ok = false;
        load.message = "Network error: the device is offline";
        loads_.push_back(std::move(load));
        return;
    }
    Log::Info("Ad request: " + std::string(KindName(ad->kind())) + " unit=" + ad->unitId() + " " +
              request.Describe());
    if (ad->unitId().empty()) {
        load.ok = false;
        load.message = "Invalid request: no ad unit id";
    } else if (std::uniform_real_distribution<float>(0, 1)(rng_) < FailureRate(ad->kind())) {
        load.ok = false;
        load.message = "No fill: no advert to show for this request";
    }
    loads_.push_back(std::move(load));
}

float AdNetwork::FailureRate(AdKind kind) const {
    switch (kind) {
        case AdKind::Banner:
            return settings.bannerFailureRate;
        case AdKind::Interstitial:
            return settings.interstitialFailureRate;
        case AdKind::Rewarded:
            return settings.rewardedFailureRate;
    }
    return 0;
}

// Showing a banner twice keeps its creative, and hiding one that is not shown does nothing. Keys
// are raw addresses, so a banner must be taken off before it is destroyed.
void AdNetwork::SetBannerShown(const Banner& banner, bool shown) {
    if (!shown) {
        banners_.erase(&banner);
        return;
    }
    if (banners_.count(&banner)) return;
    auto creative =
        std::make_unique<AdCreative>(CreativeFor(AdKind::Banner), nullptr, [this] { ClickAdvert(); });
    if (banner.position() == BannerPosition::Bottom) creative->PlaceAtBottom();
    banners_[&banner] = std::move(creative);
}

std::string AdNetwork::CreativeFor(AdKind kind) const {
    if (creativePicker) {
        std::string picked = creativePicker(kind);
        if (!picked.empty()) return picked;
    }
    switch (kind) {
        case AdKind::Banner:
            return settings.bannerTemplate;
        case AdKind::Interstitial:
            return settings.interstitialTemplate;
        case AdKind::Rewarded:
            return settings.rewardedTemplate;
    }
    return {};
}

bool AdNetwork::ShowFullScreen(Ad& ad) {
    if (full_.ad) return false;
    bool video = ad.kind() == AdKind::Rewarded;
    full_.ad = &ad;
    full_.weak = ad.weak_from_this();
    full_.left = video ? settings.rewardedSeconds : 0;
    full_.rewarded = false;
    full_.creative = std::make_unique<AdCreative>(
        CreativeFor(ad.kind()), [this] { CloseFullScreen(); }, [this] { ClickAdvert(); });
    // Rounded up, so 4.2 s left reads "5" and "0" appears only with the reward.
    if (video) full_.creative->SetCountdown(std::to_string(static_cast<int>(std::ceil(full_.left))));
    UpdateHold();
    return true;
}

void AdNetwork::Dismiss(const Ad& ad) {
    if (full_.ad != &ad) return;
    full_ = {};
    UpdateHold();
}

void AdNetwork::Retire(Ref<GameObject> root) {
    retired_.push_back(std::move(root));
}

void AdNetwork::BeginFrame() {
    // Inside the frame, so the objects go at its end like any destroyed object.
    for (auto& root : retired_)
        if (root) Engine::Get().Destroy(root.get());
    retired_.clear();
    // Advancing before delivering lets events raised by this step reach their handlers in the same
    // frame.
    Advance(Time::unscaledDeltaTime());
    DeliverQueued();
}

void AdNetwork::Advance(float dt) {
    // Initializations and loads run on real frame time, so a paused game still gets its adverts.
    for (auto& init : inits_) init.left -= dt;
    std::vector<PendingInit> doneInits;
    std::erase_if(inits_, [&](PendingInit& i) {
        if (i.left > kDue) return false;
        doneInits.push_back(std::move(i));
        return true;
    });
    for (auto& i : doneInits)
        Post([this, completion = std::move(i.completion)] {
            // Set on delivery, before the completion runs, so the completion already sees
            // initialized() as true.
            initialized_ = true;
            if (completion) completion();
        });

    for (auto& load : loads_) load.left -= dt;
    std::vector<PendingLoad> done;
    // Finished loads leave the list before their adverts hear of it, so a new request made in
    // response cannot disturb the iteration.
    std::erase_if(loads_, [&](PendingLoad& l) {
        if (l.left > kDue) return false;
        done.push_back(std::move(l));
        return true;
    });
    for (auto& l : done)
        if (auto ad = l.ad.lock()) ad->LoadFinished(l.ticket, l.ok, l.message);

    // The rewarded video on screen: the reward is earned when its time runs out.
    if (full_.ad && full_.ad->kind() == AdKind::Rewarded && !full_.rewarded) {
        full_.left -= dt;
        // A 5 s video at 0.5 s a frame gets here on the tenth frame. The rewarded flag then stops
        // the countdown, so the reward is raised once, and the advert stays up until closed.
        if (full_.left <= kDue) {
            full_.rewarded = true;
            full_.creative->SetCountdown("0");
            full_.creative->ShowRewarded();
            if (auto ad = full_.weak.lock()) ad->Raise(AdEvent::EarnedReward);
        } else {
            full_.creative->SetCountdown(std::to_string(static_cast<int>(std::ceil(full_.left))));
        }
    }
}

void AdNetwork::DeliverQueued() {
    // What is queued now runs now; what the handlers queue waits for the next frame.
    std::vector<std::function<void()>> batch;
    {
        // The lock covers only the swap: the mutex is not recursive, so a handler calling Post
        // while it was held would deadlock.
        std::lock_guard lock(queueMutex_);
        batch.swap(queue_);
    }
    for (auto& fn : batch) fn();
}

AdNetwork& AddAdNetwork(Engine& engine, AdNetworkSettings settings) {
    return engine.AddSystem(std::make_unique<AdNetwork>(std::move(settings)));
}

}  // namespace engine::ads
