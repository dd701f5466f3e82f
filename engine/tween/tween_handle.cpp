/*
 * Lets game code adjust and control a tween through a weak pointer to its state. Each call locks
 * the pointer for its own duration and does nothing once the state is gone. The setters only store
 * values, which the tween system reads when it next steps the tween.
 */
#include "engine/tween/tween_handle.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_system.h"

namespace engine {

// ---- handle ----------------------------------------------------------------------------------

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto s = state_.lock()) s->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    if (auto s = state_.lock()) {
        // Any negative count becomes -1 (endless), and 0 becomes 1, so at least one round plays.
        s->loops = loops < 0 ? -1 : std::max(1, loops);
        s->loopType = type;
    }
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops) {
    return SetLoops(loops, Tween::defaultLoopType);
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    // Once the start value is captured a delay is ignored. Before that, a new delay counts again
    // from its full length.
    if (auto s = state_.lock(); s && !s->started) {
        s->delay = std::max(0.0f, seconds);
        s->delayLeft = s->delay;
    }
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    if (auto s = state_.lock(); s && !s->finished) s->onComplete = std::move(fn);
    return *this;
}

TweenHandle& TweenHandle::SetUpdate(bool useRealTime) {
    if (auto s = state_.lock()) {
        s->realTime = useRealTime;
        // The two clocks may read differently: going from 12 game seconds to 40 real ones would
        // otherwise advance the tween by 28 seconds.
        s->lastClock = TweenSystem::ClockOf(*s);
    }
    return *this;
}

TweenHandle& TweenHandle::SetLink(GameObject& owner) {
    if (auto s = state_.lock()) {
        s->links.push_back(owner.Token());
        // A tween without a target adopts the first linked object, so pausing or killing by object
        // finds it; later links only affect its lifetime.
        if (!s->target) s->target = owner.SelfRef();
    }
    return *this;
}

void TweenHandle::Pause() {
    if (auto s = state_.lock()) s->paused = true;
}

void TweenHandle::Play() {
    if (auto s = state_.lock(); s && s->paused) {
        s->paused = false;
        // Drops the time since the last step, so the pause is not counted as progress.
        s->lastClock = TweenSystem::ClockOf(*s);
    }
}

void TweenHandle::Kill(bool complete) {
    if (auto s = state_.lock()) TweenSystem::Kill(*s, complete);
}

bool TweenHandle::IsActive() const {
    auto s = state_.lock();
    return s && !s->finished && s->Alive();
}

bool TweenHandle::IsPlaying() const {
    auto s = state_.lock();
    // IsActive comes first because it is false for an empty s.
    return IsActive() && !s->paused;
}

void FieldTraits<LoopType>::Read(const nlohmann::json& j, LoopType& out, LoadContext& ctx,
                                 std::string_view f) {
    std::string name = j.is_string() ? j.get<std::string>() : "";
    if (name == "Restart")
        out = LoopType::Restart;
    else if (name == "Yoyo")
        out = LoopType::Yoyo;
    else if (name == "Incremental")
        out = LoopType::Incremental;
    else
        ctx.Fail(f, "\"Restart\", \"Yoyo\" or \"Incremental\"", j);
}

}  // namespace engine
