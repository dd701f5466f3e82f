#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/animation_clip.h"
#include "engine/core/assets.h"

namespace engine {

/// Kinds of animation parameters.
enum class AnimParamType { Bool, Trigger, Float, Int };

/// A named input of the state machine with its starting value.
struct AnimParameter {
    std::string name;
    AnimParamType type = AnimParamType::Bool;
    float defaultValue = 0;  // bools and triggers: 0 or 1; ints: whole numbers
};

/// One test of a transition: `parameter` compared by `mode` with `threshold`.
struct AnimCondition {
    enum class Mode { True, False, Greater, Less, Equals, NotEqual };
    int parameter = 0;  // index into the controller's parameters
    Mode mode = Mode::True;
    float threshold = 0;
};

/// A move from one state (or from any state) to another when every condition holds and, with
/// an exit time, when the source state's normalised time passes `exitTime` (below 1: in every
/// round of a looping clip; 1 or more: once). Triggers tested by a transition that fires are
/// consumed by it.
struct AnimTransition {
    int from = -1;  // -1: any state
    int to = 0;
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0;                // seconds of cross-fade
    bool canTransitionToSelf = false;  // any-state transitions only
};

/// A named state playing one clip (or none: it holds the pose) at a speed.
struct AnimState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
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
    std::string name;
    std::vector<AnimParameter> parameters;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;  // any-state ones first, each group in file order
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
