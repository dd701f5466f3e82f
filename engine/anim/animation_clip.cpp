#include "engine/anim/animation_clip.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/anim/content_place.h"
#include "engine/core/field_traits.h"

namespace engine {

namespace {

// The component limits bound how many numbers a key may hold; sprites use 0, 0 because their value
// is a name.
struct PropertyInfo {
    AnimProperty property;
    const char* name;
    int minComponents, maxComponents;
};

constexpr PropertyInfo kProperties[] = {
    {AnimProperty::Position, "position", 2, 3}, {AnimProperty::Rotation, "rotation", 1, 1},
    {AnimProperty::Scale, "scale", 2, 3},       {AnimProperty::Sprite, "sprite", 0, 0},
    {AnimProperty::Color, "color", 3, 4},       {AnimProperty::Alpha, "alpha", 1, 1},
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw ContentError(where + ": " + what);
}

// Reads one key's value into `key`; returns the number of numbers read.
int ReadValue(const nlohmann::json& v, const PropertyInfo& info, Keyframe& key, const std::string& where) {
    if (info.property == AnimProperty::Sprite) {
        if (!v.is_string()) Fail(where, "expected a sprite name");
        std::string error;
        key.sprite = Assets::Load<Sprite>(v.get<std::string>(), error);
        if (!key.sprite) Fail(where, error);
        return 0;
    }
    // One-component properties accept a bare number; a list of one, such as [20], passes through
    // the array branch below.
    if (v.is_number() && info.maxComponents == 1) {
        key.value[0] = v.get<float>();
        return 1;
    }
    // The size check also protects key.value, which has room for four numbers.
    if (!v.is_array() || v.size() < static_cast<size_t>(info.minComponents) ||
        v.size() > static_cast<size_t>(info.maxComponents))
        Fail(where, std::string("expected ") + (info.maxComponents == 1 ? "a number" : "a list of numbers") +
                        " for " + info.name);
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) Fail(where, "expected numbers");
        key.value[i] = v[i].get<float>();
    }
    return static_cast<int>(v.size());
}

AnimationCurve ReadCurve(const nlohmann::json& c, const std::string& where) {
    if (!c.is_object()) Fail(where, "expected a curve object");
    AnimationCurve curve;
    if (auto p = c.find("path"); p != c.end()) {
        if (!p->is_string()) Fail(ContentPlace(where, "path"), "expected a string");
        curve.path = p->get<std::string>();
    }
    auto prop = c.find("property");
    if (prop == c.end() || !prop->is_string())
        Fail(ContentPlace(where, "property"), "expected a property name");
    const PropertyInfo* info = nullptr;
    // Names must match exactly, including case.
    for (const auto& pi : kProperties)
        if (prop->get<std::string>() == pi.name) info = &pi;
    if (!info) Fail(ContentPlace(where, "property"), "unknown property \"" + prop->get<std::string>() + "\"");
    curve.property = info->property;
    auto keys = c.find("keys");
    if (keys == c.end() || !keys->is_array() || keys->empty())
        Fail(ContentPlace(where, "keys"), "expected a list of keys");
    curve.components = info->maxComponents;
    for (size_t i = 0; i < keys->size(); ++i) {
        const auto& k = (*keys)[i];
        std::string at = ContentPlace(where, "keys[" + std::to_string(i) + "]");
        if (!k.is_array() || k.size() != 2 || !k[0].is_number()) Fail(at, "expected [time, value]");
        Keyframe key;
        key.time = k[0].get<float>();
        // The first key fixes the count for the whole curve: a position that starts with [1, 2]
        // rejects a later [1, 2, 3]. Mixed counts would blend a given number with a default 0.
        int n = ReadValue(k[1], *info, key, at);
        if (i == 0)
            curve.components = n;
        else if (n != curve.components)
            Fail(at, "every key of a curve needs the same number of values");
        curve.keys.push_back(std::move(key));
    }
    // Keys may be written in any order, but KeyAt's binary search needs them sorted. The stable
    // sort keeps keys with equal times in written order, which makes an instant jump possible.
    std::stable_sort(curve.keys.begin(), curve.keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    return curve;
}

// Index of the last key at or before `t` (0 before the first key).
size_t KeyAt(const std::vector<Keyframe>& keys, float t) {
    // upper_bound finds the first key after t, so the one before it is the answer. With keys at 0,
    // 0.25 and 0.5, t = 0.25 gives index 2, hence key 1.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

}  // namespace

const char* AnimPropertyName(AnimProperty p) {
    for (const auto& pi : kProperties)
        if (pi.property == p) return pi.name;
    return "?";
}

std::array<float, 4> AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return {};
    // These two exits hold the end values and also guarantee that keys[i + 1] exists below. A
    // single-key curve always leaves through one of them for ordinary times.
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    size_t i = KeyAt(keys, t);
    const Keyframe &a = keys[i], &b = keys[i + 1];
    float span = b.time - a.time;
    // With -20 at 0 and 20 at 0.25, t = 0.1 gives f = 0.4 and a result of -4.
    float f = span > 0 ? (t - a.time) / span : 1;
    std::array<float, 4> out{};
    // All four slots are blended; those beyond components carry no meaning and callers must ignore
    // them.
    for (size_t c = 0; c < 4; ++c) out[c] = Lerp(a.value[c], b.value[c], f);
    return out;
}

const std::shared_ptr<Sprite>& AnimationCurve::EvaluateSprite(float t) const {
    // Static because the function returns a reference, which needs an object that outlives the
    // call when there are no keys.
    static const std::shared_ptr<Sprite> none;
    return keys.empty() ? none : keys[KeyAt(keys, t)].sprite;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, const std::string& clipName,
                                                       const std::string& where) {
    if (!j.is_object()) Fail(where, "expected a clip object");
    auto clip = std::make_shared<AnimationClip>();
    clip->name = clipName;
    // Unknown fields are refused so that a misspelt "lenght" is reported instead of silently
    // leaving the default.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "length" && it.key() != "loop" && it.key() != "curves")
            Fail(where, "unknown field \"" + it.key() + "\"");
    if (auto c = j.find("curves"); c != j.end()) {
        if (!c->is_array()) Fail(ContentPlace(where, "curves"), "expected a list");
        for (size_t i = 0; i < c->size(); ++i)
            clip->curves.push_back(
                ReadCurve((*c)[i], ContentPlace(where, "curves[" + std::to_string(i) + "]")));
    }
    float last = 0;
    // back() needs a key in every curve, which ReadCurve ensures by rejecting empty lists, and it
    // is the latest one because the keys are sorted. Curves ending at 0.5 and 0.4 give 0.5; no
    // curves give 0.
    for (const auto& curve : clip->curves) last = std::max(last, curve.keys.back().time);
    clip->length = last;
    if (auto l = j.find("length"); l != j.end()) {
        if (!l->is_number() || l->get<float>() < 0)
            Fail(ContentPlace(where, "length"), "expected a length in seconds");
        // An explicit length replaces the computed one even when it is shorter than the last key's
        // time.
        clip->length = l->get<float>();
    }
    if (auto l = j.find("loop"); l != j.end()) {
        if (!l->is_boolean()) Fail(ContentPlace(where, "loop"), "expected true or false");
        clip->loop = l->get<bool>();
    }
    return clip;
}

}  // namespace engine
