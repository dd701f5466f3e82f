#include "game/level/camera2d_follow.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/fx/virtual_camera.h"
#include "game/level/character_controller_script.h"
#include "game/state/game_manager.h"

namespace game {

namespace {

float SmoothDampAxis(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Arriving from either side stops at the target.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

}  // namespace

engine::Vec3 SmoothDamp(engine::Vec3 current, engine::Vec3 target, engine::Vec3& velocity, float smoothTime,
                        float dt) {
    return {SmoothDampAxis(current.x, target.x, velocity.x, smoothTime, dt),
            SmoothDampAxis(current.y, target.y, velocity.y, smoothTime, dt),
            SmoothDampAxis(current.z, target.z, velocity.z, smoothTime, dt)};
}

void Camera2DFollow::Awake() {
    instance = SelfRef<Camera2DFollow>();
}

void Camera2DFollow::Start() {
    SetCamera();
}

void Camera2DFollow::SetCamera() {
    auto* controller = gameObject().GetComponent<CharacterControllerScript>();
    if (!controller) return;
    minX = controller->cameraMinX;
    int n = GameManager::currentlevelNum;
    if (n >= 0 && static_cast<size_t>(n) < controller->cameraMaxX.size())
        maxX = controller->cameraMaxX[static_cast<size_t>(n)];
    maxY = controller->cameraMaxY;
    minY = controller->cameraMinY;
    // In the level scene the virtual camera moves the main camera: the level's bounds are its
    // too. They bound the view's centre as it follows, and the view never passes the right edge
    // it has at maxX with the level's own lens, the map's right edge, even when a launch's wider
    // lens or the speed boost's zoom widen it. The left edge (the map's, 0 on every level) and
    // the height the view may take for launches are the virtual camera's own.
    auto* vcam =
        controller->cameraWork ? controller->cameraWork->GetComponent<engine::VirtualCamera>() : nullptr;
    if (!vcam) return;
    vcam->boundFollow = true;
    vcam->followMin = {minX, minY};
    vcam->followMax = {std::max(minX, maxX), std::max(minY, maxY)};
    vcam->confineMax.x = std::max(minX, maxX) + vcam->orthographicSize * GameManager::cameraAspect;
}

void Camera2DFollow::LateUpdate() {
    // Which camera moves the main camera last: this runs after every update, but while the
    // level's virtual camera is live the fx system puts the main camera where that one is just
    // before drawing, so in the level scene the virtual camera has the last word and this follow
    // matters only where no virtual camera is live.
    if (GameManager::gamePaused || !followPlayer) return;
    engine::GameObject* point = target.get();
    if (!point) {
        auto* controller = gameObject().GetComponent<CharacterControllerScript>();
        point = controller ? controller->currentCharacter.get() : nullptr;
    }
    if (!point) return;
    engine::Vec3 goal = point->transform().TransformPoint({posX, posY, -10});
    engine::Vec3 p =
        SmoothDamp(transform().Position(), goal, m_CurrentVelocity, smoothTime, engine::Time::deltaTime());
    transform().SetPosition(
        {std::clamp(p.x, minX, std::max(minX, maxX)), std::clamp(p.y, minY, std::max(minY, maxY)), -10});
}

BRAMBLE_COMPONENT(Camera2DFollow) {
    r.Field("target", &Camera2DFollow::target)
        .Field("smoothTime", &Camera2DFollow::smoothTime)
        .Field("followPlayer", &Camera2DFollow::followPlayer)
        .Field("posX", &Camera2DFollow::posX)
        .Field("posY", &Camera2DFollow::posY);
}

}  // namespace game
