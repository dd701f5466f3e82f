#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

class GameObject;

/// Plays an animation controller on its object: parameters set by the game drive transitions
/// between states, and the current state's clip poses the object's children. Runs in the
/// per-frame pass (game time times `speed`; it stands still at time scale 0 unless
/// `useUnscaledTime`). A disabled Animator freezes in its pose and state; enabled again it goes
/// on from there.
///
/// The default pose is every animated property as it was when the Animator first ran (Start,
/// or its first Update, Play or Rebind). Only properties the playing states animate are
/// written; when a state change leaves a property unanimated it goes back to its default pose
/// once, so the game may set such a property freely in between (a part's colour).
class Animator : public Component {
  public:
    Animator() = default;
    ~Animator() override;

    /// The state machine and clips (an "animcontroller" asset).
    std::shared_ptr<AnimatorController> controller;
    /// Playback rate of every state (0 holds the pose, transitions still fire).
    float speed = 1;
    /// Count real seconds (menus animating under a pause).
    bool useUnscaledTime = false;

    /// Sets bool parameter `name` (an unknown name is logged once and ignored).
    void SetBool(std::string_view name, bool value);
    /// Value of bool parameter `name` (false when unknown).
    bool GetBool(std::string_view name) const;
    /// Sets trigger `name`: it stays set until a transition that tests it fires, or ResetTrigger.
    void SetTrigger(std::string_view name);
    /// Clears trigger `name`.
    void ResetTrigger(std::string_view name);
    /// Sets float parameter `name`.
    void SetFloat(std::string_view name, float value);
    /// Value of float parameter `name` (0 when unknown).
    float GetFloat(std::string_view name) const;
    /// Sets int parameter `name`.
    void SetInteger(std::string_view name, int value);
    /// Value of int parameter `name` (0 when unknown).
    int GetInteger(std::string_view name) const;

    /// Jumps to state `stateName` from its start (cancels a cross-fade); unknown names are logged.
    void Play(const std::string& stateName);
    /// Same, `normalizedTime` (0..1 of its clip) into the state.
    void Play(const std::string& stateName, float normalizedTime);
    /// Puts every animated property back to the default pose, the state machine back to its
    /// default state and the parameters back to their defaults.
    void Rebind();

    /// Name of the current state (the source state during a cross-fade); empty with no controller.
    const std::string& GetCurrentStateName() const;
    /// True if the current state is `stateName`.
    bool IsInState(std::string_view stateName) const;
    /// Time in the current state in clip lengths (1.5 = one and a half plays).
    float GetNormalizedTime() const;
    /// True during a cross-fade.
    bool IsInTransition() const { return next_ >= 0; }

    /// Advances by `dt` seconds and poses the object (Update does this each frame).
    void Advance(float dt);

    void Start() override;
    void Update() override;

  private:
    // One animated property of one object, with its default pose and this frame's value.
    struct Binding {
        std::string path;
        AnimProperty property = AnimProperty::Position;
        Ref<GameObject> object;
        Ref<Component> target;  // the renderer or graphic for sprites and colours
        enum class Kind { Transform, SpriteRenderer, MeshPart, Graphic } kind = Kind::Transform;
        std::array<float, 4> rest{};
        std::shared_ptr<Sprite> restSprite;
        std::array<float, 4> value{};
        std::shared_ptr<Sprite> sprite;
        bool touched = false, wasTouched = false;
    };
    struct Playing {
        int state = -1;
        float time = 0;
        bool fresh = true;  // entered since the last advance
    };

    int Parameter(std::string_view name, bool forWrite) const;
    float ParameterValue(int index) const;
    void SetParameter(std::string_view name, float value);
    void Sync();
    float Normalized(const Playing& p) const;
    void Enter(int state, float normalizedTime);
    void TryTransitions(float prevNorm, float curNorm);
    bool ConditionsHold(const AnimTransition& t) const;
    void ResetParameters();

    // Pose (animator_pose.cpp)
    void EnsureBound();
    void Bind();
    void EvaluatePose();
    void RestorePose();
    void Write(Binding& b);

    std::shared_ptr<AnimatorController> bound_;
    std::vector<float> params_;
    Playing current_;
    int next_ = -1;
    float nextTime_ = 0, fadeElapsed_ = 0, fadeDuration_ = 0;
    std::vector<Binding> bindings_;
    std::vector<std::vector<int>> curveBindings_;  // per state: binding of each curve of its clip (-1: none)
};

}  // namespace engine
