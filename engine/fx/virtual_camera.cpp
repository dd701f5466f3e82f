/*
 * Moves a virtual camera towards its target and picks the live one from a shared list of enabled
 * cameras. Step and SnapToFollow both confine the goal and write x and y, keeping z. Goal reads
 * `follow` unchecked, so both test it first.
 */
#include "engine/fx/virtual_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"

namespace engine {

namespace {

std::vector<VirtualCamera*>& List() {
    static std::vector<VirtualCamera*> cameras;
    return cameras;
}

// ln(100): after `damping` seconds 1% of the distance is left.
constexpr float kDampingRate = 4.60517f;

// Exponential decay makes the result independent of how the time is split into frames. From 0
// towards 10 with damping 0.5 and dt 0.25, a tenth of the distance is left, giving 9.
float Approach(float current, float goal, float damping, float dt) {
    if (damping <= 0) return goal;
    return goal + (current - goal) * std::exp(-kDampingRate * dt / damping);
}

}  // namespace

VirtualCamera::~VirtualCamera() {
    OnDisable();
}

void VirtualCamera::OnEnable() {
    if (!listed_) List().push_back(this);
    listed_ = true;
}

void VirtualCamera::OnDisable() {
    if (listed_) std::erase(List(), this);
    listed_ = false;
}

VirtualCamera* VirtualCamera::Live() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* c : List())
        if (!best || c->priority >= best->priority) best = c;
    return best;
}

Vec2 VirtualCamera::Goal() const {
    return follow->transform().Position().XY() + offset;
}

Vec2 VirtualCamera::Confined(Vec2 p) const {
    if (!confine) return p;
    Camera* cam = Camera::main();
    float halfH = orthographicSize, halfW = halfH * (cam ? cam->aspect() : 1.0f);
    auto axis = [](float v, float lo, float hi, float half) {
        // Tested first because std::clamp needs low <= high. With half 5, the range 0 to 8 gives
        // its centre 4, while 0 to 20 clamps to 5..15.
        if (hi - lo <= 2 * half) return (lo + hi) / 2;
        return std::clamp(v, lo + half, hi - half);
    };
    return {axis(p.x, confineMin.x, confineMax.x, halfW), axis(p.y, confineMin.y, confineMax.y, halfH)};
}

void VirtualCamera::Step(float dt) {
    if (!follow || dt <= 0) return;
    Vec2 goal = Confined(Goal());
    Vec3 p = transform().Position();
    Vec2 at = Confined({Approach(p.x, goal.x, damping.x, dt), Approach(p.y, goal.y, damping.y, dt)});
    transform().SetPosition({at.x, at.y, p.z});
}

void VirtualCamera::SnapToFollow() {
    if (!follow) return;
    Vec2 goal = Confined(Goal());
    transform().SetPosition({goal.x, goal.y, transform().Position().z});
}

}  // namespace engine
