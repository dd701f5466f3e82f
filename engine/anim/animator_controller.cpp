#include "engine/anim/animator_controller.h"

#include <nlohmann/json.hpp>

#include "engine/anim/content_place.h"
#include "engine/content/content_loader.h"
#include "engine/core/field_traits.h"

namespace engine {

namespace {

// Being noreturn, it lets callers use the checked value right after the call without a return of
// their own.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw ContentError(where + ": " + what);
}

AnimParameter ReadParameter(const std::string& n, const nlohmann::json& j, const std::string& where) {
    AnimParameter p;
    p.name = n;
    // Points at the type name in either form: the value itself in "isOnGround": "bool", or the
    // "type" member when the value is an object.
    const nlohmann::json* type = &j;
    if (j.is_object()) {
        auto t = j.find("type");
        if (t == j.end()) Fail(where, "expected a \"type\"");
        type = &*t;
        // The default is optional and only the object form can carry one. Both spellings end as a
        // float, true as 1 and false as 0.
        if (auto d = j.find("default"); d != j.end()) {
            if (d->is_boolean())
                p.defaultValue = d->get<bool>() ? 1.0f : 0.0f;
            else if (d->is_number())
                p.defaultValue = d->get<float>();
            else
                Fail(ContentPlace(where, "default"), "expected a number or true/false");
        }
    }
    // A type that is not a string ends in the Fail below. Calling get on it directly would throw
    // the JSON library's own exception, which the loaders do not catch.
    std::string kind = type->is_string() ? type->get<std::string>() : "";
    if (kind == "bool")
        p.type = AnimParamType::Bool;
    else if (kind == "trigger")
        p.type = AnimParamType::Trigger;
    else if (kind == "float")
        p.type = AnimParamType::Float;
    else if (kind == "int")
        p.type = AnimParamType::Int;
    else
        Fail(where, "expected \"bool\", \"trigger\", \"float\" or \"int\"");
    return p;
}

AnimCondition ReadCondition(const AnimatorController& c, const nlohmann::json& j, const std::string& where) {
    // One to three elements are allowed, as in ["isTakeOff"], ["isOnGround", "true"] and ["speed",
    // "less", 0.1].
    if (!j.is_array() || j.empty() || j.size() > 3 || !j[0].is_string())
        Fail(where, "expected [parameter, mode, threshold]");
    AnimCondition cond;
    cond.parameter = c.FindParameter(j[0].get<std::string>());
    if (cond.parameter < 0) Fail(where, "no parameter named \"" + j[0].get<std::string>() + "\"");
    AnimParamType type = c.parameters[static_cast<size_t>(cond.parameter)].type;
    std::string mode = j.size() > 1 && j[1].is_string() ? j[1].get<std::string>() : "";
    // Catches a threshold written in the mode's place, such as ["speed", 0.1].
    if (j.size() > 1 && !j[1].is_string()) Fail(where, "expected a mode name");
    if (j.size() > 2) {
        if (!j[2].is_number()) Fail(where, "expected a number as threshold");
        cond.threshold = j[2].get<float>();
    }
    using M = AnimCondition::Mode;
    // The chain below accepts only the pairs of type and mode that make sense, so ConditionsHold
    // need not look at types. Triggers can only be tested for being set, and equality is left to
    // ints. A threshold left out stays 0, so ["speed", "greater"] tests for more than 0.
    bool numeric = type == AnimParamType::Float || type == AnimParamType::Int;
    if (type == AnimParamType::Trigger && mode.empty())
        cond.mode = M::True;
    else if (type == AnimParamType::Bool && (mode.empty() || mode == "true"))
        cond.mode = M::True;
    else if (type == AnimParamType::Bool && mode == "false")
        cond.mode = M::False;
    else if (numeric && mode == "greater")
        cond.mode = M::Greater;
    else if (numeric && mode == "less")
        cond.mode = M::Less;
    else if (type == AnimParamType::Int && mode == "equals")
        cond.mode = M::Equals;
    else if (type == AnimParamType::Int && mode == "notEqual")
        cond.mode = M::NotEqual;
    else
        Fail(where, "mode \"" + mode + "\" does not fit parameter \"" + j[0].get<std::string>() + "\"");
    return cond;
}

AnimTransition ReadTransition(const AnimatorController& c, const nlohmann::json& j,
                              const std::string& where) {
    if (!j.is_object()) Fail(where, "expected a transition object");
    AnimTransition t;
    // Gives the index of the state named under `key`. "any" becomes -1 only where allowAny is set;
    // as a destination it is looked up like any other name. Both fields are required.
    auto stateOf = [&](const char* key, bool allowAny) {
        auto s = j.find(key);
        if (s == j.end() || !s->is_string()) Fail(ContentPlace(where, key), "expected a state name");
        if (allowAny && s->get<std::string>() == "any") return -1;
        int i = c.FindState(s->get<std::string>());
        if (i < 0) Fail(ContentPlace(where, key), "no state named \"" + s->get<std::string>() + "\"");
        return i;
    };
    t.from = stateOf("from", true);
    t.to = stateOf("to", false);
    // Walks over all members instead of looking up the known ones, so that a misspelt field is
    // reported and not silently ignored.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const nlohmann::json& v = it.value();
        if (k == "from" || k == "to") continue;
        if (k == "conditions") {
            if (!v.is_array()) Fail(ContentPlace(where, "conditions"), "expected a list");
            for (size_t i = 0; i < v.size(); ++i)
                t.conditions.push_back(
                    ReadCondition(c, v[i], ContentPlace(where, "conditions[" + std::to_string(i) + "]")));
        } else if (k == "hasExitTime" || k == "canTransitionToSelf") {
            if (!v.is_boolean()) Fail(ContentPlace(where, k), "expected true or false");
            (k == "hasExitTime" ? t.hasExitTime : t.canTransitionToSelf) = v.get<bool>();
        } else if (k == "exitTime" || k == "duration") {
            if (!v.is_number() || v.get<float>() < 0)
                Fail(ContentPlace(where, k), "expected a number of at least 0");
            (k == "exitTime" ? t.exitTime : t.duration) = v.get<float>();
            // An exit time alone switches the wait on. Only the absence of "hasExitTime" is
            // tested, so the order of the fields does not matter and an explicit false next to an
            // exit time stays false.
            if (k == "exitTime" && j.find("hasExitTime") == j.end()) t.hasExitTime = true;
        } else {
            Fail(where, "unknown field \"" + k + "\"");
        }
    }
    return t;
}

// The clip `clipName` of the file `where`, or the clip asset of that name; `at` names the asker.
std::shared_ptr<AnimationClip> ClipNamed(const nlohmann::json& root, const std::string& clipName,
                                         const std::string& where, const std::string& at) {
    // A clip inside the controller file hides an asset of the same name. It is read anew for each
    // state that names it, so two such states do not share one clip object.
    if (auto clips = root.find("clips"); clips != root.end() && clips->contains(clipName))
        return AnimationClip::FromJson((*clips)[clipName], clipName,
                                       ContentPlace(ContentPlace(where, "clips"), clipName));
    std::string error;
    auto clip = Assets::Load<AnimationClip>(clipName, error);
    // Reported at the state that asked for the clip, with the loader's own reason in brackets.
    if (!clip) Fail(at, "no clip named \"" + clipName + "\" (" + error + ")");
    return clip;
}

}  // namespace

int AnimatorController::FindParameter(std::string_view n) const {
    // The map is keyed by std::string and has no lookup by string_view, hence the temporary.
    auto it = parameterIndex_.find(std::string(n));
    return it == parameterIndex_.end() ? -1 : it->second;
}

int AnimatorController::FindState(std::string_view n) const {
    auto it = stateIndex_.find(std::string(n));
    return it == stateIndex_.end() ? -1 : it->second;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j,
                                                                 const std::string& controllerName,
                                                                 const std::string& where) {
    if (!j.is_object()) Fail(where, "expected a controller object");
    // Top-level names are checked before anything is read, so a misspelt section is an error and
    // not a missing one.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "parameters" && it.key() != "defaultState" && it.key() != "states" &&
            it.key() != "transitions" && it.key() != "clips")
            Fail(where, "unknown field \"" + it.key() + "\"");
    auto c = std::make_shared<AnimatorController>();
    c->name = controllerName;

    // Parameters
    if (auto p = j.find("parameters"); p != j.end()) {
        if (!p->is_object()) Fail(ContentPlace(where, "parameters"), "expected an object of name: type");
        for (auto it = p->begin(); it != p->end(); ++it) {
            // The size before the push is the index the parameter is about to get.
            c->parameterIndex_[it.key()] = static_cast<int>(c->parameters.size());
            c->parameters.push_back(ReadParameter(it.key(), it.value(),
                                                  ContentPlace(ContentPlace(where, "parameters"), it.key())));
        }
    }

    // States
    auto s = j.find("states");
    // At least one state is required, which makes index 0 a valid default below.
    if (s == j.end() || !s->is_object() || s->empty())
        Fail(ContentPlace(where, "states"), "expected at least one state");
    // The JSON library keeps object members sorted by key, so indices follow the names and not the
    // file: "run" listed before "jump" still gives jump 0 and run 1.
    for (auto it = s->begin(); it != s->end(); ++it) {
        std::string at = ContentPlace(ContentPlace(where, "states"), it.key());
        if (!it->is_object()) Fail(at, "expected a state object");
        AnimState state;
        state.name = it.key();
        for (auto f = it->begin(); f != it->end(); ++f) {
            // A known field with the wrong type also falls through to the last branch, which tells
            // it apart from an unknown one.
            if (f.key() == "clip" && f->is_string())
                state.clip = ClipNamed(j, f->get<std::string>(), where, ContentPlace(at, "clip"));
            else if (f.key() == "speed" && f->is_number())
                state.speed = f->get<float>();
            else
                Fail(ContentPlace(at, f.key()),
                     f.key() == "clip" || f.key() == "speed" ? "wrong type" : "unknown field");
        }
        // Must come before the push, which moves the state and its name away.
        c->stateIndex_[state.name] = static_cast<int>(c->states.size());
        c->states.push_back(std::move(state));
    }
    // With no name given this is the state that sorts first, "jump" in the example above, and not
    // the one written first.
    c->defaultState = 0;
    if (auto d = j.find("defaultState"); d != j.end()) {
        // A value that is not a string is given -1 and so fails like an unknown name.
        c->defaultState = d->is_string() ? c->FindState(d->get<std::string>()) : -1;
        if (c->defaultState < 0) Fail(ContentPlace(where, "defaultState"), "expected the name of a state");
    }

    // Transitions: any-state ones are tried first
    if (auto t = j.find("transitions"); t != j.end()) {
        if (!t->is_array()) Fail(ContentPlace(where, "transitions"), "expected a list");
        // Two lists keep the file order within each group: run to jump, any to hit, jump to run
        // becomes any to hit, run to jump, jump to run.
        std::vector<AnimTransition> fromAny, fromState;
        for (size_t i = 0; i < t->size(); ++i) {
            // Needs the parameters and states of c complete, since both are searched by name here.
            AnimTransition tr =
                ReadTransition(*c, (*t)[i], ContentPlace(where, "transitions[" + std::to_string(i) + "]"));
            (tr.from < 0 ? fromAny : fromState).push_back(std::move(tr));
        }
        c->transitions = std::move(fromAny);
        c->transitions.insert(c->transitions.end(), fromState.begin(), fromState.end());
    }
    return c;
}

void RegisterAnimLoaders() {
    // Both loaders report failure by returning null with `error` filled in from the exception, so
    // a ContentError does not escape to whoever asked for the asset.
    Assets::RegisterLoader("animcontroller",
                           [](const std::string& n, std::string& error) -> std::shared_ptr<void> {
                               auto file = Assets::ContentRoot() / "anim" / (n + ".json");
                               nlohmann::json j;
                               if (!ReadJsonFile(file, j, error)) return nullptr;
                               try {
                                   // The file path is passed as the place, so messages begin with
                                   // it. States that name clip assets load them through Assets in
                                   // the middle of this call.
                                   return AnimatorController::FromJson(j, n, file.string());
                               } catch (const ContentError& e) {
                                   error = e.what();
                                   return nullptr;
                               }
                           });
    // Clips have a folder of their own below "anim", so a clip and a controller may share a name.
    // A failure here reaches a controller through ClipNamed, which raises it again at the state's
    // place.
    Assets::RegisterLoader("animclip", [](const std::string& n, std::string& error) -> std::shared_ptr<void> {
        auto file = Assets::ContentRoot() / "anim" / "clips" / (n + ".json");
        nlohmann::json j;
        if (!ReadJsonFile(file, j, error)) return nullptr;
        try {
            return AnimationClip::FromJson(j, n, file.string());
        } catch (const ContentError& e) {
            error = e.what();
            return nullptr;
        }
    });
}

}  // namespace engine
