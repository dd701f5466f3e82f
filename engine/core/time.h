#pragma once

#include <cstdint>

namespace engine {

/// The clocks of the frame loop. Read through the static accessors; the engine advances them.
struct Clock {
    float deltaTime = 0;          // scaled seconds of this frame
    float unscaledDeltaTime = 0;  // real seconds of this frame
    float timeScale = 1;
    float gameSpeed = 1;  // a player's slower game (an assist option), on top of the time scale
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 0.1f;  // longer frames are cut to this (a stall is not a leap)
    double time = 0;                // game seconds since start
    double unscaledTime = 0;        // real seconds since start
    double realPlayTime = 0;        // real seconds since start, time the game was held left out
    double fixedTime = 0;           // game seconds at the last fixed step
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
};

/// Frame time as the game reads it.
class Time {
  public:
    /// Seconds of game time of this frame (the fixed step inside FixedUpdate).
    static float deltaTime();
    /// Real seconds of this frame, untouched by the time scale.
    static float unscaledDeltaTime();
    /// Game seconds since start.
    static double time();
    /// Real seconds since start.
    static double unscaledTime();
    /// Real seconds the game has run since start: like unscaledTime, but standing still while the
    /// game is held (Engine::HoldGame). Real-time waits and real-time tweens count this clock.
    static double realPlayTime();
    /// 0 pauses game time (physics, game-time waits, tweens); 1 is normal speed.
    static float timeScale();
    static void SetTimeScale(float scale);
    /// A slower game as a player chose it (0.7 to 1): game time runs at time scale times this,
    /// while real-time clocks and the music's pitch stay as they are. Pausing (time scale 0) and
    /// resuming (1) leave it alone.
    static float gameSpeed();
    static void SetGameSpeed(float speed);
    /// Seconds of game time per fixed step (0.02).
    static float fixedDeltaTime();
    /// Frames completed since start.
    static std::int64_t frameCount();
};

}  // namespace engine
