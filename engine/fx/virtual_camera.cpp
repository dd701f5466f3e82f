/*
 * Moves virtual cameras after their targets and picks the one that is live. Enabled cameras sit in
 * a shared list that Live searches. Step eases the position towards the goal, then corrects it for
 * the kept object and last for the confining rectangle, while SnapToFollow makes the same
 * corrections without easing. The corrected position is stored in the transform, so the next Step
 * starts from it.
 */
#include "engine/fx/virtual_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/fx/sprite_mesh_part.h"
#include "engine/render/camera.h"

namespace engine {

namespace {

std::vector<VirtualCamera*>& List() {
    static std::vector<VirtualCamera*> cameras;
    return cameras;
}

// ln(100): after `damping` seconds 1% of the distance is left.
constexpr float kDampingRate = 4.60517f;

float Approach(float current, float goal, float damping, float dt) {
    if (damping <= 0) return goal;
    // The exponential makes the easing independent of frame rate: for a fixed goal, two steps of
    // dt / 2 land where one step of dt does. With damping 0.5 and dt 0.5 the factor is
    // exp(-4.605), about 0.01.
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
    // The list is in order of enabling, and >= lets a later camera replace an earlier one of equal
    // priority.
    for (VirtualCamera* c : List())
        if (!best || c->priority >= best->priority) best = c;
    return best;
}

Vec2 VirtualCamera::Goal() const {
    Vec2 g = follow->transform().Position().XY() + offset;
    // std::clamp needs low <= high, so an upper bound below the lower one is raised to it and the
    // goal is pinned to followMin on that axis.
    if (boundFollow)
        g = {std::clamp(g.x, followMin.x, std::max(followMin.x, followMax.x)),
             std::clamp(g.y, followMin.y, std::max(followMin.y, followMax.y))};
    return g;
}

Vec2 VirtualCamera::HalfView() const {
    // The view as the main camera draws it: its size may be tweened away from the lens.
    Camera* cam = Camera::main();
    float halfH = cam ? cam->orthographicSize : orthographicSize;
    return {halfH * (cam ? cam->aspect() : 1.0f), halfH};
}

namespace {

// Grows [lo, hi] by the drawn boxes under `t`; no allocation (it runs every frame).
void GrowByDrawnParts(const Transform& t, Vec2& lo, Vec2& hi, bool& any) {
    const GameObject& g = t.gameObject();
    // An inactive object ends the walk for its whole subtree, while a part that is merely disabled
    // or transparent still lets its children count.
    if (!g.activeSelf()) return;
    if (const auto* part = g.GetComponent<SpriteMeshPart>();
        part && part->enabled() && part->sprite && part->color.a > 0) {
        Rect b = part->Bounds();
        // The first box replaces the starting zeros; otherwise the world origin would always be
        // inside the bounds.
        if (!any) lo = {b.x, b.y}, hi = {b.x + b.w, b.y + b.h};
        lo = {std::min(lo.x, b.x), std::min(lo.y, b.y)};
        hi = {std::max(hi.x, b.x + b.w), std::max(hi.y, b.y + b.h)};
        any = true;
    }
    for (const Transform* child : t.Children()) GrowByDrawnParts(*child, lo, hi, any);
}

}  // namespace

bool VirtualCamera::DrawnBounds(const GameObject& o, Rect& out) {
    bool any = false;
    Vec2 lo{0, 0}, hi{0, 0};
    GrowByDrawnParts(o.transform(), lo, hi, any);
    out = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    return any;
}

Vec2 VirtualCamera::Kept(Vec2 p) const {
    const GameObject* o = keepInView.get();
    Rect box;
    if (!o || !o->activeInHierarchy() || !DrawnBounds(*o, box)) return p;
    const Vec2 half = HalfView();
    const float m = keepMargin;
    // Inside the view; an object wider or taller than the view keeps its middle in it.
    auto axis = [m](float v, float lo, float hi, float halfSize) {
        // For a box from 2 to 3, margin 0.05 and half view 5, the centre may lie from -1.95 to
        // 6.95. Returning the middle for a box that is too large also keeps the clamp's limits
        // from crossing.
        if (hi - lo + 2 * m >= 2 * halfSize) return (lo + hi) / 2;
        return std::clamp(v, hi + m - halfSize, lo - m + halfSize);
    };
    p = {axis(p.x, box.x, box.x + box.w, half.x), axis(p.y, box.y, box.y + box.h, half.y)};
    // Below each area it is under: the areas move with the view, so only rising clears them.
    const float top = box.y + box.h;
    for (const Rect& r : keepClear) {
        const float left = p.x - half.x + r.x * 2 * half.x, right = left + r.w * 2 * half.x;
        if (box.x + box.w + m <= left || box.x - m >= right) continue;
        // With half.y 5 and r.y 0.8 the area starts 3 above the centre, so an object top at 4 with
        // margin 0.05 needs p.y of at least 1.05. The max over all areas keeps the highest demand.
        const float areaBottom = -half.y + r.y * 2 * half.y;  // from the view's centre
        p.y = std::max(p.y, top + m - areaBottom);
    }
    return p;
}

Vec2 VirtualCamera::Confined(Vec2 p) const {
    if (!confine) return p;
    const Vec2 view = HalfView();
    const float halfW = view.x, halfH = view.y;
    auto axis = [](float v, float lo, float hi, float half) {
        if (hi - lo <= 2 * half) return (lo + hi) / 2;
        return std::clamp(v, lo + half, hi - half);
    };
    return {axis(p.x, confineMin.x, confineMax.x, halfW), axis(p.y, confineMin.y, confineMax.y, halfH)};
}

void VirtualCamera::Step(float dt) {
    if (dt <= 0) return;
    if (!follow) {
        if (!keepInView) return;
        Vec3 p = transform().Position();
        Vec2 at = Confined(Kept(p.XY()));
        transform().SetPosition({at.x, at.y, p.z});
        return;
    }
    // Confining the goal before easing lets the view slow down as it nears the rectangle's edge
    // instead of running into it. The second Confined is still needed, as Kept may push the view
    // out again.
    Vec2 goal = Confined(Goal());
    Vec3 p = transform().Position();
    Vec2 at = Confined(Kept({Approach(p.x, goal.x, damping.x, dt), Approach(p.y, goal.y, damping.y, dt)}));
    transform().SetPosition({at.x, at.y, p.z});
}

void VirtualCamera::SnapToFollow() {
    if (!follow) return;
    Vec2 goal = Confined(Kept(Goal()));
    transform().SetPosition({goal.x, goal.y, transform().Position().z});
}

}  // namespace engine
