#include "engine/tween/tween_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace engine {

namespace {

// A finished round is allowed to fall short by this much: sums of float frame times drift.
constexpr float kTimeTolerance = 1e-5f;
// Most rounds one tween may finish in one frame (a tiny looping duration must not stall).
constexpr int kMaxRoundsPerStep = 10000;

// Eased progress of the current round, mirrored on the way back of a yoyo.
float Progress(const TweenState& t, float fraction) {
    bool backward = t.loopType == LoopType::Yoyo && t.round % 2 == 1;
    return Evaluate(t.ease, backward ? 1 - fraction : fraction);
}

void Finish(TweenState& t) {
    t.finished = true;
    // Move the callback out first: it may start tweens, kill this one or drop its owner.
    auto done = std::move(t.onComplete);
    t.onComplete = nullptr;
    if (done) done();
}

}  // namespace

bool TweenState::Alive() const {
    if (subject && !subject->alive) return false;
    for (auto& l : links)
        if (!l->alive) return false;
    return true;
}

double TweenSystem::ClockOf(const TweenState& state) {
    return state.realTime ? Time::realPlayTime() : Time::time();
}

TweenHandle TweenSystem::Add(std::shared_ptr<TweenState> state) {
    state->lastClock = ClockOf(*state);
    state->delayLeft = state->delay;
    tweens_.push_back(state);
    return TweenHandle(state);
}

void TweenSystem::Kill(TweenState& t, bool complete) {
    if (t.finished) return;
    if (!complete || !t.Alive()) {
        t.finished = true;
        t.onComplete = nullptr;
        return;
    }
    if (!t.started) {
        t.started = true;
        t.Capture();
    }
    // The end of the last round; a yoyo with an even number of rounds ends where it began.
    bool backAtStart = t.loopType == LoopType::Yoyo && t.loops > 0 && t.loops % 2 == 0;
    t.Apply(backAtStart ? 0.0f : 1.0f);
    Finish(t);
}

void TweenSystem::Step(TweenState& t) {
    if (t.finished) return;
    if (!t.Alive()) {
        t.finished = true;
        t.onComplete = nullptr;
        return;
    }
    double now = ClockOf(t);
    auto dt = static_cast<float>(now - t.lastClock);
    t.lastClock = now;
    if (t.paused || dt <= 0) return;

    // Delay
    if (t.delayLeft > 0) {
        t.delayLeft -= dt;
        if (t.delayLeft > kTimeTolerance) return;
        dt = std::max(0.0f, -t.delayLeft);
        t.delayLeft = 0;
    }
    if (!t.started) {
        t.started = true;
        t.Capture();
    }

    // Rounds finished in this step
    t.elapsed += dt;
    for (int n = 0; t.elapsed + kTimeTolerance >= t.duration && n < kMaxRoundsPerStep; ++n) {
        bool last = t.loops >= 0 && t.round + 1 >= t.loops;
        if (last) {
            t.Apply(Progress(t, 1));
            ++t.round;
            Finish(t);
            return;
        }
        t.elapsed = t.duration > 0 ? std::max(0.0f, t.elapsed - t.duration) : 0;
        ++t.round;
        if (t.loopType == LoopType::Incremental) t.Increment();
        if (t.duration <= 0) break;  // an endless zero-length loop waits for the next frame
    }
    t.Apply(Progress(t, t.duration > 0 ? std::min(1.0f, t.elapsed / t.duration) : 1.0f));
}

void TweenSystem::AfterTasks() {
    // Callbacks may add tweens (they start counting now) and kill any tween: walk by index over
    // the tweens that existed when the pass began.
    size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<TweenState> t = tweens_[i];
        Step(*t);
    }
    std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& t) { return t->finished; });
}

int TweenSystem::Pause(const GameObject& obj) {
    int n = 0;
    for (auto& t : tweens_)
        if (!t->finished && !t->paused && t->target == &obj) {
            t->paused = true;
            ++n;
        }
    return n;
}

int TweenSystem::Play(const GameObject& obj) {
    int n = 0;
    for (auto& t : tweens_)
        if (!t->finished && t->paused && t->target == &obj) {
            t->paused = false;
            t->lastClock = ClockOf(*t);
            ++n;
        }
    return n;
}

int TweenSystem::Kill(const GameObject& obj, bool complete) {
    // Copy first: completion callbacks may start new tweens on the same object, which live on.
    std::vector<std::shared_ptr<TweenState>> hit;
    for (auto& t : tweens_)
        if (!t->finished && t->target == &obj) hit.push_back(t);
    for (auto& t : hit) Kill(*t, complete);
    return static_cast<int>(hit.size());
}

bool TweenSystem::IsTweening(const GameObject& obj, bool playingOnly) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const std::shared_ptr<TweenState>& t) {
        return !t->finished && t->Alive() && t->target == &obj && !(playingOnly && t->paused);
    });
}

void TweenSystem::KillAll() {
    for (auto& t : tweens_) {
        t->finished = true;
        t->onComplete = nullptr;
    }
    tweens_.clear();
}

int TweenSystem::ActiveCount() const {
    return static_cast<int>(
        std::count_if(tweens_.begin(), tweens_.end(),
                      [](const std::shared_ptr<TweenState>& t) { return !t->finished && t->Alive(); }));
}

TweenSystem& AddTweenSystem(Engine& engine) {
    return engine.AddSystem(std::make_unique<TweenSystem>());
}

}  // namespace engine
