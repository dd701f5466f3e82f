#pragma once

#include <functional>

#include "engine/core/math.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_handle.h"

namespace engine {

class GameObject;
class SpriteRenderer;
class Graphic;
class Image;
class Camera;

/// The game's tween engine: animations of a value from where it is to a target over a duration,
/// with an ease, loops, a delay and a completion callback. Every call needs the tween system
/// (AddTweenSystem) and returns a handle whose setters chain:
///
///     Tween::MoveLocal(panel, {0, -300, 0}, 0.1f).OnComplete([this] { ShowScore(); });
///
/// A tween belongs to the object it animates (the component's object for colours and sizes):
/// Pause, Play, Kill and IsTweening go by that object, and a tween whose object is destroyed
/// ends without calling back. Start values are read when the tween starts (after its delay).
class Tween {
  public:
    /// Ease of new tweens (OutQuad unless the game changes it).
    static inline Ease defaultEase = Ease::OutQuad;
    /// Loop type of SetLoops(n) without a type: Yoyo, so an endless loop bobs back and forth.
    static inline LoopType defaultLoopType = LoopType::Yoyo;

    /// World position to `to` over `seconds`.
    static TweenHandle Move(GameObject& obj, Vec3 to, float seconds);
    /// Position relative to the parent (an interface element's offset) to `to`.
    static TweenHandle MoveLocal(GameObject& obj, Vec3 to, float seconds);
    /// Local scale to `to`.
    static TweenHandle Scale(GameObject& obj, Vec3 to, float seconds);
    /// Local scale to `to` on all three axes.
    static TweenHandle Scale(GameObject& obj, float to, float seconds);
    /// Local scale on x (resp. y) alone.
    static TweenHandle ScaleX(GameObject& obj, float to, float seconds);
    static TweenHandle ScaleY(GameObject& obj, float to, float seconds);
    /// World rotation about z to `degrees` (no wrapping: 0 to 720 turns twice).
    static TweenHandle Rotate(GameObject& obj, float degrees, float seconds);

    /// Opacity (colour alpha) of a sprite, image or text to `alpha`.
    static TweenHandle Alpha(SpriteRenderer& r, float alpha, float seconds);
    static TweenHandle Alpha(Graphic& g, float alpha, float seconds);
    /// Same as Alpha.
    static TweenHandle Fade(SpriteRenderer& r, float alpha, float seconds) {
        return Alpha(r, alpha, seconds);
    }
    static TweenHandle Fade(Graphic& g, float alpha, float seconds) { return Alpha(g, alpha, seconds); }
    /// The whole colour (alpha included) of a sprite, image or text.
    static TweenHandle Color(SpriteRenderer& r, engine::Color to, float seconds);
    static TweenHandle Color(Graphic& g, engine::Color to, float seconds);
    /// Fill amount (0..1) of an image.
    static TweenHandle Fill(Image& image, float to, float seconds);
    /// Orthographic size of a camera.
    static TweenHandle OrthoSize(Camera& camera, float to, float seconds);

    /// A number from `from` to `to`, handed to `set` on every step. Without an owner it belongs
    /// to no object: use SetLink if `set` touches one.
    static TweenHandle Value(float from, float to, float seconds, std::function<void(float)> set);
    /// Same, belonging to `owner` (ends with it, paused and killed with it).
    static TweenHandle Value(GameObject& owner, float from, float to, float seconds,
                             std::function<void(float)> set);
    /// Any value of `owner` read by `get` and written by `set`, from its value at the start to `to`.
    static TweenHandle To(GameObject& owner, std::function<float()> get, std::function<void(float)> set,
                          float to, float seconds);
    static TweenHandle To(GameObject& owner, std::function<Vec3()> get, std::function<void(Vec3)> set,
                          Vec3 to, float seconds);
    static TweenHandle To(GameObject& owner, std::function<engine::Color()> get,
                          std::function<void(engine::Color)> set, engine::Color to, float seconds);

    /// Pauses every tween of `obj`; returns how many.
    static int Pause(GameObject& obj);
    /// Resumes the paused tweens of `obj`; returns how many.
    static int Play(GameObject& obj);
    /// Ends every tween of `obj`; with `complete` they jump to their end and call back first.
    static int Kill(GameObject& obj, bool complete = false);
    /// True if `obj` has an active tween (paused ones count unless `playingOnly`).
    static bool IsTweening(GameObject& obj, bool playingOnly = false);
};

}  // namespace engine
