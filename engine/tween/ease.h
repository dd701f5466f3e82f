#pragma once

#include <optional>
#include <string_view>

#include "engine/core/field_traits.h"

namespace engine {

/// The shape of a tween's progress over its duration: maps elapsed time t in [0, 1] to the
/// part of the change applied. Every ease starts at exactly 0 and ends at exactly 1; Back and
/// Elastic overshoot in between.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InElastic,
    OutElastic,
};

/// The eased value of `t` (clamped to [0, 1]).
float Evaluate(Ease ease, float t);

/// The ease named `name` in content ("OutQuad"), or nothing.
std::optional<Ease> EaseFromName(std::string_view name);
/// The content name of `ease`.
std::string_view EaseName(Ease ease);

/// Content names of the eases: "Linear", "InQuad", "OutBack" ...
template <>
struct FieldTraits<Ease> {
    static void Read(const nlohmann::json& j, Ease& out, LoadContext& ctx, std::string_view f);
};

}  // namespace engine
