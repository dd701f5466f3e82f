/*
 * Runs the animator's state machine: parameters sit as floats in one array, transitions test them,
 * and Advance moves the clocks. Each Advance binds if needed, enters the default state when none
 * is current, adds the scaled time, then either moves a running cross-fade on or looks for a
 * transition, and last has the pose evaluated. bound_ remembers which controller the parameters,
 * states and bindings belong to; when the public controller pointer differs from it, Sync starts
 * them all over. Code that indexes params_ or uses the current state must therefore run after Sync
 * or EnsureBound, or compare bound_ itself as the const getters do.
 */
#include "engine/anim/animator.h"

#include <cmath>
#include <set>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

namespace {

// Normalised times at which a transition with exit time `e` may fire: every round's e for
// e < 1, once at e otherwise. True if one lies in (prev, cur].
bool Crossed(float prev, float cur, float e) {
    // Time that stands still or runs backwards crosses nothing.
    if (cur <= prev) return false;
    // Compares how many rounds have passed e before and after the step. With e = 0.25, going from
    // 1.2 to 1.3 compares floor(1.05) = 1 with floor(0.95) = 0 and fires. A step over several
    // rounds still counts once.
    if (e < 1) return std::floor(cur - e) > std::floor(prev - e);
    // The interval is open at prev, so landing exactly on e fires in that step and not again in
    // the next.
    return prev < e && cur >= e;
}

// The set is shared by all animators and keyed by the whole line, so two of them whose controllers
// have the same name log a mistake once between them.
void WarnOnce(const std::string& controller, std::string_view what) {
    static std::set<std::string, std::less<>> warned;
    std::string line = "animator \"" + controller + "\": " + std::string(what);
    if (warned.insert(line).second) Log::Warning(line);
}

}  // namespace

Animator::~Animator() = default;

// ---- parameters ------------------------------------------------------------------------------

int Animator::Parameter(std::string_view name, bool forWrite) const {
    if (!controller) return -1;
    int i = controller->FindParameter(name);
    // Only writes warn; reading an unknown name quietly gives false or 0.
    if (i < 0 && forWrite) WarnOnce(controller->name, "no parameter named \"" + std::string(name) + "\"");
    return i;
}

float Animator::ParameterValue(int i) const {
    // Before the first use of a new controller its defaults are the values.
    if (bound_ != controller) return controller->parameters[static_cast<size_t>(i)].defaultValue;
    return params_[static_cast<size_t>(i)];
}

void Animator::SetParameter(std::string_view name, float value) {
    int i = Parameter(name, true);
    if (i < 0) return;
    // A parameter may be set before the first update. Without this, params_ could still be empty
    // or belong to the previous controller, and the index would not fit it.
    Sync();
    params_[static_cast<size_t>(i)] = value;
}

void Animator::Sync() {
    if (bound_ == controller) return;
    // A new controller: its parameters, states and bindings start over.
    bound_ = controller;
    current_ = {};
    next_ = -1;
    bindings_.clear();
    // The empty list no longer matches the number of states, which is what makes EnsureBound bind
    // again.
    curveBindings_.clear();
    ResetParameters();
}

// Keeps one value per parameter in the controller's order, so the same index serves both arrays.
void Animator::ResetParameters() {
    params_.clear();
    if (!controller) return;
    for (const AnimParameter& p : controller->parameters)
        params_.push_back(p.type == AnimParamType::Trigger ? 0.0f : p.defaultValue);
}

// The setters do not look at the declared type: each ends up storing a float.
void Animator::SetBool(std::string_view name, bool value) {
    SetParameter(name, value ? 1.0f : 0.0f);
}
bool Animator::GetBool(std::string_view name) const {
    int i = Parameter(name, false);
    return i >= 0 && ParameterValue(i) != 0;
}
void Animator::SetTrigger(std::string_view name) {
    SetParameter(name, 1);
}
void Animator::ResetTrigger(std::string_view name) {
    SetParameter(name, 0);
}
void Animator::SetFloat(std::string_view name, float value) {
    SetParameter(name, value);
}
float Animator::GetFloat(std::string_view name) const {
    int i = Parameter(name, false);
    return i >= 0 ? ParameterValue(i) : 0;
}
void Animator::SetInteger(std::string_view name, int value) {
    SetParameter(name, static_cast<float>(value));
}
int Animator::GetInteger(std::string_view name) const {
    // Rounds instead of truncating, as the Equals test does: 2.6 set as a float reads back as 3.
    return static_cast<int>(std::lround(GetFloat(name)));
}

// ---- states ----------------------------------------------------------------------------------

float Animator::Normalized(const Playing& p) const {
    if (p.state < 0) return 0;
    const auto& clip = controller->states[static_cast<size_t>(p.state)].clip;
    // A state without a clip counts one second per round.
    float length = clip && clip->length > 0 ? clip->length : 1;
    // Not wrapped at the end of a round: 3 seconds into a 2 second clip is 1.5. Crossed needs this
    // growing count to tell rounds apart.
    return p.time / length;
}

void Animator::Enter(int state, float normalizedTime) {
    current_ = {state, 0, true};
    // Normalized of one second is 1 / length, so dividing by it turns clip lengths into seconds:
    // 0.25 into a 2 second clip is 0.25 / 0.5 = 0.5 s. The lower bound keeps the divisor above
    // zero.
    current_.time = normalizedTime / std::max(1e-6f, Normalized({state, 1, true}));
    next_ = -1;
}

const std::string& Animator::GetCurrentStateName() const {
    static const std::string none;
    if (!controller || bound_ != controller || current_.state < 0) {
        // Nothing has been entered yet, so the answer is the state Advance would enter first.
        if (controller && !controller->states.empty())
            return controller->states[static_cast<size_t>(controller->defaultState)].name;
        return none;
    }
    return controller->states[static_cast<size_t>(current_.state)].name;
}

bool Animator::IsInState(std::string_view stateName) const {
    return GetCurrentStateName() == stateName;
}

float Animator::GetNormalizedTime() const {
    return controller && bound_ == controller ? Normalized(current_) : 0;
}

void Animator::Play(const std::string& stateName) {
    Play(stateName, 0);
}

void Animator::Play(const std::string& stateName, float normalizedTime) {
    if (!controller) return;
    // Binding comes first: a later Sync would throw away the state entered here, and the default
    // pose has to be read before this state writes to it.
    EnsureBound();
    int s = controller->FindState(stateName);
    if (s < 0) {
        WarnOnce(controller->name, "no state named \"" + stateName + "\"");
        return;
    }
    Enter(s, normalizedTime);
}

void Animator::Rebind() {
    if (!controller) return;
    // If this is the first use, the present pose becomes the default one and the restore below
    // writes the same values back.
    EnsureBound();
    RestorePose();
    ResetParameters();
    Enter(controller->defaultState, 0);
}

// An empty list holds, so a transition may depend on its exit time alone. The parameter indices
// need no range check because ReadCondition has resolved them.
bool Animator::ConditionsHold(const AnimTransition& t) const {
    using M = AnimCondition::Mode;
    for (const AnimCondition& c : t.conditions) {
        float v = params_[static_cast<size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
            case M::True:
                ok = v != 0;
                break;
            case M::False:
                ok = v == 0;
                break;
            case M::Greater:
                ok = v > c.threshold;
                break;
            case M::Less:
                ok = v < c.threshold;
                break;
            case M::Equals:
                ok = std::lround(v) == std::lround(c.threshold);
                break;
            case M::NotEqual:
                ok = std::lround(v) != std::lround(c.threshold);
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::TryTransitions(float prevNorm, float curNorm) {
    for (const AnimTransition& t : controller->transitions) {
        if (t.from >= 0 && t.from != current_.state) continue;
        // Without this, an any-state transition whose conditions stay true would restart its own
        // state every frame.
        if (t.from < 0 && t.to == current_.state && !t.canTransitionToSelf) continue;
        // The conditions must hold in the very step that passes the exit time. Below 1 the next
        // round gives another chance; from 1 on there is none while time runs forward.
        if (t.hasExitTime && !Crossed(prevNorm, curNorm, t.exitTime)) continue;
        // Triggers are cleared only after every test has passed, so one that is set survives while
        // another condition still fails.
        if (!ConditionsHold(t)) continue;
        // The triggers this transition tested are used up by it.
        for (const AnimCondition& c : t.conditions)
            if (controller->parameters[static_cast<size_t>(c.parameter)].type == AnimParamType::Trigger)
                params_[static_cast<size_t>(c.parameter)] = 0;
        if (t.duration <= 0) {
            Enter(t.to, 0);
        } else {
            // current_ stays the source state until the fade ends, and Advance tries no other
            // transition in the meantime.
            next_ = t.to;
            nextTime_ = 0;
            fadeElapsed_ = 0;
            fadeDuration_ = t.duration;
        }
        return;
    }
}

// ---- frame -----------------------------------------------------------------------------------

void Animator::Start() {
    EnsureBound();
}

void Animator::Update() {
    Advance(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void Animator::Advance(float dt) {
    if (!controller || controller->states.empty()) return;
    EnsureBound();
    if (current_.state < 0) Enter(controller->defaultState, 0);
    float d = dt * speed;
    // A state just entered starts a hair below 0 so that an exit time of 0 lies inside the first
    // step: floor(-1e-6) = -1 is less than floor(0) = 0.
    float prevNorm = current_.fresh ? -1e-6f : Normalized(current_);
    current_.time += d * controller->states[static_cast<size_t>(current_.state)].speed;
    current_.fresh = false;
    if (next_ >= 0) {
        nextTime_ += d * controller->states[static_cast<size_t>(next_)].speed;
        // Counted without sign, so a fade also ends when playing backwards. It follows the
        // animator's speed but not the states': a 0.1 second fade takes 0.05 seconds at speed 2.
        fadeElapsed_ += std::fabs(d);
        if (fadeElapsed_ >= fadeDuration_) {
            // The new state keeps the time it gathered while fading in. It is not fresh, so the
            // next step starts from that time and not from 0.
            current_ = {next_, nextTime_, false};
            next_ = -1;
        }
    } else {
        TryTransitions(prevNorm, Normalized(current_));
    }
    EvaluatePose();
}

}  // namespace engine
