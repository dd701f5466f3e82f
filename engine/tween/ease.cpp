/*
 * Maps elapsed time to the eased part of a change, and converts eases to and from their content
 * names. Evaluate settles the ends first, then picks one formula by ease; both bounces go through
 * OutBounce. Both name lookups scan kNames, and reading from JSON builds on EaseFromName. No state
 * is kept between calls.
 */
#include "engine/tween/ease.h"

#include <array>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

constexpr float kBack = 1.70158f;
// InOutBack halves its curve, so it needs a larger constant for the same dip: kBack takes InBack
// down to about -0.1, and this one, about 2.595, takes InOutBack there too.
constexpr float kBackInOut = kBack * 1.525f;

float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// A new ease needs a row here and a larger size; without the row EaseName reports it as "Linear"
// and content cannot select it.
constexpr std::array<std::pair<Ease, std::string_view>, 17> kNames{{
    {Ease::Linear, "Linear"},
    {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},
    {Ease::InBack, "InBack"},
    {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},
    {Ease::InBounce, "InBounce"},
    {Ease::OutBounce, "OutBounce"},
    {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},
}};

}  // namespace

float Evaluate(Ease ease, float t) {
    // The ends are exact, so a finished tween lands on its target value.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // OutElastic's formula gives about 1.0005 at 1, so the exact ends have to be returned before
    // this.
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = -2 * t + 2;
            return 1 - u * u * u / 2;
        }
        case Ease::InBack:
            return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            if (t < 0.5f) return (2 * t) * (2 * t) * ((kBackInOut + 1) * 2 * t - kBackInOut) / 2;
            float u = 2 * t - 2;
            return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) / 2;
        }
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InElastic:
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
        case Ease::OutElastic:
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    }
    // Reached only by a value outside the enumerators, which then moves linearly.
    return t;
}

std::optional<Ease> EaseFromName(std::string_view name) {
    for (auto& [e, n] : kNames)
        if (n == name) return e;
    return std::nullopt;
}

std::string_view EaseName(Ease ease) {
    for (auto& [e, n] : kNames)
        if (e == ease) return n;
    return "Linear";
}

void FieldTraits<Ease>::Read(const nlohmann::json& j, Ease& out, LoadContext& ctx, std::string_view f) {
    if (!j.is_string()) ctx.Fail(f, "an ease name such as \"OutQuad\"", j);
    auto e = EaseFromName(j.get<std::string>());
    // Matching is case-sensitive, so "outquad" fails as well.
    if (!e) ctx.Fail(f, "an ease name such as \"OutQuad\"", j);
    out = *e;
}

}  // namespace engine
