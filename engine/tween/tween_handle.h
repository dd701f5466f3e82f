#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/field_traits.h"
#include "engine/tween/ease.h"

namespace engine {

class GameObject;
struct TweenState;

/// How a looping tween starts each new round.
enum class LoopType {
    Restart,      ///< jumps back to the start value and plays again
    Yoyo,         ///< plays forward, then backward, and so on
    Incremental,  ///< each round continues from where the last ended by the same change
};

/// A running tween, returned by every Tween call. The setters chain and may be called in the
/// frame the tween was made; the handle stays safe after the tween ends (calls then do nothing).
class TweenHandle {
  public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<TweenState> state) : state_(std::move(state)) {}

    /// The shape of the progress (Tween::defaultEase unless set).
    TweenHandle& SetEase(Ease ease);
    /// Plays `loops` rounds in all (-1: without end) of type `type`.
    TweenHandle& SetLoops(int loops, LoopType type);
    /// Plays `loops` rounds of Tween::defaultLoopType.
    TweenHandle& SetLoops(int loops);
    /// Waits `seconds` (same clock as the tween) before starting; the start value is read then.
    TweenHandle& SetDelay(float seconds);
    /// Runs `fn` once after the last round, in the tween pass; it may start other tweens. It is
    /// never called for a tween whose target or linked object was destroyed, or that was killed.
    TweenHandle& OnComplete(std::function<void()> fn);
    /// True: advance in real seconds, ignoring the game time scale (fades under a pause).
    TweenHandle& SetUpdate(bool useRealTime);
    /// Also ends the tween, without its callback, when `owner` is destroyed (for Value tweens and
    /// callbacks that use another object).
    TweenHandle& SetLink(GameObject& owner);

    /// Stops advancing until Play.
    void Pause();
    /// Resumes a paused tween.
    void Play();
    /// Ends the tween now; with `complete` it first jumps to its end value and runs OnComplete.
    void Kill(bool complete = false);
    /// True until the tween has completed or was killed.
    bool IsActive() const;
    /// True while active and not paused.
    bool IsPlaying() const;

  private:
    std::weak_ptr<TweenState> state_;
};

/// Content names of the loop types: "Restart", "Yoyo", "Incremental".
template <>
struct FieldTraits<LoopType> {
    static void Read(const nlohmann::json& j, LoopType& out, LoadContext& ctx, std::string_view f);
};

}  // namespace engine
