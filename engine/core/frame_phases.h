#pragma once

#include <chrono>

namespace engine {

/// Where one frame's time went, in seconds, filled by Engine::Tick when the engine is given one
/// (the bench does; a normal run pays nothing). Every field is overwritten each frame.
struct FramePhases {
    double input = 0;       ///< BeginFrame of the systems (input, headless audio, ads)
    double fixedSteps = 0;  ///< all fixed steps of the frame (the two below and what runs between)
    double fixedHooks = 0;  ///< FixedUpdate of the components, all fixed steps of the frame
    double physics = 0;     ///< the systems' FixedStep: physics step and its contact events
    double hooks = 0;       ///< Start, Update, LateUpdate and OnGUI of the components
    double tasks = 0;       ///< timed tasks and named delayed calls
    double tweens = 0;      ///< the systems' AfterTasks (tweens, effects)
    double drawList = 0;    ///< the systems' Render: building (and, with a picture, drawing) the list
    double interface = 0;   ///< the systems' Interface pass
    double endOfFrame = 0;  ///< destruction, scene replacement and the systems' EndFrame

    /// A stopwatch for one phase: adds the time since the last lap to `into`.
    struct Lap {
        using clock = std::chrono::steady_clock;
        clock::time_point last = clock::now();
        void To(double& into) {
            auto now = clock::now();
            into += std::chrono::duration<double>(now - last).count();
            last = now;
        }
    };
};

}  // namespace engine
