#pragma once

#include <vector>

#include "engine/core/field_traits.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace game {

/// The levels of one stage as the level scene holds them: one entry per level, by level number
/// within the stage. The level controller copies the selected stage's entry into its per-level
/// lists (`levelMaps`, `levelTimer`, `totalLevelScore`, `cameraMaxX`) before anything reads them.
struct StageLevels {
    /// The stage's level maps; each has a child named "EndingStrip".
    std::vector<engine::Ref<engine::GameObject>> levelMaps;
    /// Per level: the time allowance (s) that earns the within-time bonus.
    std::vector<float> levelTimer;
    /// Per level: the reference score of the star rating.
    std::vector<int> totalLevelScore;
    /// Per level: the right bound of the camera's x.
    std::vector<float> cameraMaxX;
};

}  // namespace game

namespace engine {

template <>
struct RecordFields<game::StageLevels> {
    static constexpr auto Describe = [](auto&& fn) {
        fn("levelMaps", &game::StageLevels::levelMaps);
        fn("levelTimer", &game::StageLevels::levelTimer);
        fn("totalLevelScore", &game::StageLevels::totalLevelScore);
        fn("cameraMaxX", &game::StageLevels::cameraMaxX);
    };
};

}  // namespace engine
