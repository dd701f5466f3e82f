/*
 * Reads and adjusts the engine's single Clock, holding no state here. Only deltaTime() and time()
 * depend on whether a fixed step is running.
 */
#include "engine/core/time.h"

#include "engine/core/engine.h"

namespace engine {

float Time::deltaTime() {
    const Clock& k = Engine::Get().clock();
    // Inside a fixed step the caller gets the step length, so the same code works in both kinds of
    // update.
    return k.inFixedStep ? k.fixedDeltaTime : k.deltaTime;
}
float Time::unscaledDeltaTime() {
    return Engine::Get().clock().unscaledDeltaTime;
}
double Time::time() {
    const Clock& k = Engine::Get().clock();
    return k.inFixedStep ? k.fixedTime : k.time;
}
double Time::unscaledTime() {
    return Engine::Get().clock().unscaledTime;
}
double Time::realPlayTime() {
    return Engine::Get().clock().realPlayTime;
}
float Time::timeScale() {
    return Engine::Get().clock().timeScale;
}
void Time::SetTimeScale(float scale) {
    Engine::Get().clock().timeScale = scale < 0 ? 0 : scale;
}
float Time::gameSpeed() {
    return Engine::Get().clock().gameSpeed;
}
void Time::SetGameSpeed(float speed) {
    // Out-of-range speeds reset to 1 rather than clamp to the nearest bound: 0.5 stays, but 0 and
    // 2 both become 1.
    Engine::Get().clock().gameSpeed = speed > 0 && speed <= 1 ? speed : 1;
}
float Time::fixedDeltaTime() {
    return Engine::Get().clock().fixedDeltaTime;
}
std::int64_t Time::frameCount() {
    return Engine::Get().clock().frameCount;
}

}  // namespace engine
