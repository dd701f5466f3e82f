#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_handle.h"

namespace engine {

/// One tween's timing and target. Made by the Tween calls; the subclass reads and writes the
/// animated value. Only the tween system and handles touch it.
struct TweenState {
    virtual ~TweenState() = default;

    /// The object the tween belongs to (pause, kill and "is tweening" go by it).
    Ref<GameObject> target;
    /// Liveness of the animated thing (component or object): the tween ends silently once dead.
    std::shared_ptr<LifeToken> subject;
    /// Other objects whose destruction also ends the tween silently.
    std::vector<std::shared_ptr<LifeToken>> links;

    /// Seconds of one round.
    float duration = 0;
    /// Seconds waited before the start.
    float delay = 0;
    /// Shape of the progress.
    Ease ease = Ease::OutQuad;
    /// Rounds in all; -1: without end.
    int loops = 1;
    /// How each new round starts.
    LoopType loopType = LoopType::Restart;
    /// Counts real seconds instead of game seconds.
    bool realTime = false;
    /// Called once after the last round.
    std::function<void()> onComplete;

    /// The clock reading the tween was last advanced to.
    double lastClock = 0;
    /// Seconds of delay still to wait.
    float delayLeft = 0;
    /// Seconds into the current round.
    float elapsed = 0;
    /// Rounds finished.
    int round = 0;
    /// The start value has been read.
    bool started = false;
    /// Held by Pause.
    bool paused = false;
    /// Completed or killed: removed after the pass.
    bool finished = false;

    /// True while the target and every link are alive.
    bool Alive() const;
    /// Reads the start value (once, when the delay is over).
    virtual void Capture() = 0;
    /// Writes the value at eased progress `k` (0 = start, 1 = end; may overshoot).
    virtual void Apply(float k) = 0;
    /// Moves start and end on by one change (incremental loops).
    virtual void Increment() = 0;
};

/// Advances every tween once per frame in the engine's AfterTasks hook (after timed tasks and
/// named delayed calls, before LateUpdate). Game-time tweens stand still while the time scale is
/// 0; real-time ones go on. A tween begins counting in the frame it was made, so a tween made
/// during a frame first moves in the next one. Add it with AddTweenSystem.
class TweenSystem : public System {
  public:
    /// Starts running `state` (the Tween calls use it).
    TweenHandle Add(std::shared_ptr<TweenState> state);

    /// Pauses every tween whose target is `obj`; returns how many.
    int Pause(const GameObject& obj);
    /// Resumes every paused tween whose target is `obj`; returns how many.
    int Play(const GameObject& obj);
    /// Ends every tween whose target is `obj` (with `complete`: end values and callbacks first).
    int Kill(const GameObject& obj, bool complete);
    /// True if a tween of `obj` is active (and, with `playingOnly`, not paused).
    bool IsTweening(const GameObject& obj, bool playingOnly) const;
    /// Ends every tween (no callbacks).
    void KillAll();
    /// Number of active tweens.
    int ActiveCount() const;

    /// Ends `state` now (see TweenHandle::Kill).
    static void Kill(TweenState& state, bool complete);
    /// The clock `state` runs on, now.
    static double ClockOf(const TweenState& state);

    void AfterTasks() override;

  private:
    void Step(TweenState& t);
    std::vector<std::shared_ptr<TweenState>> tweens_;
};

/// Makes the tween system and adds it to `engine`; call once, at start, before any Tween call.
TweenSystem& AddTweenSystem(Engine& engine);

}  // namespace engine
