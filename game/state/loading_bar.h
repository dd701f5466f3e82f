#pragma once

#include <cmath>

namespace game {

/// One step of a loading bar that fills in 200 steps of 0.005.
struct LoadingBarStep {
    float fill;     ///< the bar's new fill
    bool pastHalf;  ///< the fill is at half or beyond
    bool full;      ///< the fill is at 1 or beyond
};

/// The step after `fill`. The fill is kept on the grid of steps, so 200 steps from 0 fill the
/// bar and 100 reach half, without the rounding of 0.005 added up in floats leaving it a hair
/// short.
inline LoadingBarStep StepLoadingBar(float fill) {
    constexpr float kSteps = 200.0f;
    const float next = std::round((fill + 1.0f / kSteps) * kSteps) / kSteps;
    return {next, next >= 0.5f, next >= 1.0f};
}

}  // namespace game
