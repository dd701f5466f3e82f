#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/animation_clip.h"
#include "engine/core/assets.h"

namespace engine {

/// Kinds of animation parameters.
enum class AnimParamType { Bool, Trigger, Float, Int };

/// A named input of the state machine with its starting value.
struct AnimParameter {
    /// Name the game sets it by.
    std::string name;
    /// Bool, trigger, float or int.
    AnimParamType type = AnimParamType::Bool;
    /// Starting value: 0 or 1 for bools, whole numbers for ints; triggers always start clear.
    float defaultValue = 0;
};

/// One test of a transition: `parameter` compared by `mode` with `threshold`.
struct AnimCondition {
    /// How the parameter is compared (True for bools and triggers that are set).
    enum class Mode { True, False, Greater, Less, Equals, NotEqual };
    /// Index into the controller's parameters.
    int parameter = 0;
    /// The comparison.
    Mode mode = Mode::True;
    /// Right-hand side of Greater, Less, Equals and NotEqual.
    float threshold = 0;
};

/// A move from one state (or from any state) to another when every condition holds and, with
/// an exit time, when the source state's normalised time passes `exitTime` (below 1: in every
/// round of a looping clip; 1 or more: once). Triggers tested by a transition that fires are
/// consumed by it.
struct AnimTransition {
    /// Source state index; -1: any state.
    int from = -1;
    /// Destination state index.
    int to = 0;
    /// All must hold.
    std::vector<AnimCondition> conditions;
    /// Wait for the source's normalised time to pass exitTime.
    bool hasExitTime = false;
    /// Normalised time of the source state (1 = end of its clip).
    float exitTime = 1;
    /// Seconds of cross-fade; 0 switches at once.
    float duration = 0;
    /// Any-state transitions only: may restart the state they lead to.
    bool canTransitionToSelf = false;
};

/// A named state playing one clip (or none: it holds the pose) at a speed.
struct AnimState {
    /// Name for Play and the current-state query.
    std::string name;
    /// The clip played, or null.
    std::shared_ptr<AnimationClip> clip;
    /// Playback rate of this state.
    float speed = 1;
};

/// An animation controller: parameters, states with clips, a default state and transitions.
/// Loaded by name from content/anim/<name>.json:
///
///     {"parameters": {"isOnGround": "bool", "isTakeOff": "trigger",
///                     "speed": {"type": "float", "default": 1}},
///      "defaultState": "run",
///      "states": {"run": {"clip": "run"}, "jump": {"clip": "jump", "speed": 1.5}},
///      "transitions": [
///        {"from": "run", "to": "jump", "conditions": [["isTakeOff"]]},
///        {"from": "jump", "to": "run", "conditions": [["isOnGround", "true"]], "duration": 0.1},
///        {"from": "any", "to": "hit", "conditions": [["speed", "less", 0.1]],
///         "hasExitTime": false}],
///      "clips": {"run": {...}, "jump": {...}}}
///
/// Condition modes: bools "true"/"false" (default "true"), triggers none, floats "greater"/"less",
/// ints those and "equals"/"notEqual". A state's clip is looked up in "clips", then as an
/// "animclip" asset (content/anim/clips/<name>.json).
class AnimatorController {
  public:
    /// The asset name.
    std::string name;
    /// Inputs, in index order.
    std::vector<AnimParameter> parameters;
    /// States, in index order (by name as the file lists them sorted).
    std::vector<AnimState> states;
    /// Tried in this order: any-state ones first, each group in file order; the first that holds fires.
    std::vector<AnimTransition> transitions;
    /// State entered at start and on Rebind (the first state when the file names none).
    int defaultState = 0;

    /// Index of parameter `n`, or -1.
    int FindParameter(std::string_view n) const;
    /// Index of state `n`, or -1.
    int FindState(std::string_view n) const;

    /// Reads a controller; throws ContentError naming `where` and the place in it.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j,
                                                        const std::string& controllerName,
                                                        const std::string& where);

  private:
    std::unordered_map<std::string, int> parameterIndex_;
    std::unordered_map<std::string, int> stateIndex_;
};

template <>
struct AssetTraits<AnimatorController> {
    static constexpr const char* kind = "animcontroller";
};

/// Registers the "animcontroller" (content/anim/<name>.json) and "animclip"
/// (content/anim/clips/<name>.json) loaders.
void RegisterAnimLoaders();

}  // namespace engine
