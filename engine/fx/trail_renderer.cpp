#include "engine/fx/trail_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {

namespace {

std::vector<TrailRenderer*>& List() {
    static std::vector<TrailRenderer*> trails;
    return trails;
}

// Most points one trail keeps (a fast object with a long time must not grow without bound).
constexpr size_t kMaxPoints = 4096;

}  // namespace

TrailRenderer::~TrailRenderer() {
    OnDisable();
}

void TrailRenderer::OnEnable() {
    if (!listed_) List().push_back(this);
    listed_ = true;
    // A trail switched back on starts where the object is now, not where it was switched off.
    Clear();
}

void TrailRenderer::OnDisable() {
    if (listed_) std::erase(List(), this);
    listed_ = false;
}

const std::vector<TrailRenderer*>& TrailRenderer::Enabled() {
    return List();
}

void TrailRenderer::Clear() {
    points_.clear();
    hasHead_ = false;
}

int TrailRenderer::PositionCount() const {
    return static_cast<int>(points_.size()) + (hasHead_ ? 1 : 0);
}

Vec2 TrailRenderer::GetPosition(int i) const {
    if (i < 0 || i >= PositionCount()) return {};
    return i < static_cast<int>(points_.size()) ? points_[static_cast<size_t>(i)].pos : head_;
}

float TrailRenderer::Length() const {
    float total = 0;
    for (int i = 1; i < PositionCount(); ++i) total += (GetPosition(i) - GetPosition(i - 1)).Length();
    return total;
}

void TrailRenderer::Sample() {
    if (time <= 0) {
        Clear();
        return;
    }
    double now = Time::time();
    while (!points_.empty() && now - points_.front().born > static_cast<double>(time)) points_.pop_front();
    if (!emitting) {
        // The end that followed the object stays where the object was when emission stopped.
        if (hasHead_) points_.push_back({head_, now});
        hasHead_ = false;
        return;
    }
    head_ = transform().Position().XY();
    if (points_.empty() || (head_ - points_.back().pos).Length() >= minVertexDistance) {
        points_.push_back({head_, now});
        if (points_.size() > kMaxPoints) points_.pop_front();
    }
    // Between dropped points the trail still reaches the object itself.
    hasHead_ = head_ != points_.back().pos;
}

void TrailRenderer::Submit() const {
    if (!IsDrawingFrame()) return;
    // The path from the object (index 0) back to the tail, without repeated points.
    path_.clear();
    for (int i = PositionCount() - 1; i >= 0; --i) {
        Vec2 p = GetPosition(i);
        if (path_.empty() || (p - path_.back()).Length() > 1e-5f) path_.push_back(p);
    }
    if (path_.size() < 2) return;
    std::vector<float>& along = along_;
    along.assign(path_.size(), 0);
    for (size_t i = 1; i < path_.size(); ++i) along[i] = along[i - 1] + (path_[i] - path_[i - 1]).Length();
    float total = along.back();
    vertices_.clear();
    indices_.clear();
    for (size_t i = 0; i < path_.size(); ++i) {
        Vec2 d = path_[std::min(i + 1, path_.size() - 1)] - path_[i > 0 ? i - 1 : 0];
        float len = d.Length();
        Vec2 normal = len > 0 ? Vec2{-d.y / len, d.x / len} : Vec2{0, 1};
        float f = total > 0 ? along[i] / total : 0;
        float half = Lerp(startWidth, endWidth, f) * 0.5f;
        Color c = Lerp(startColor, endColor, f);
        vertices_.push_back({path_[i] + normal * half, c, {f, 0}});
        vertices_.push_back({path_[i] - normal * half, c, {f, 1}});
        if (i == 0) continue;
        int a = static_cast<int>(2 * (i - 1));
        for (int k : {a, a + 1, a + 2, a + 1, a + 3, a + 2}) indices_.push_back(k);
    }
    DrawGeometry(vertices_, indices_, sprite.get(), layer_.Get(sortingLayerName), sortingOrder,
                 transform().Position().z);
}

}  // namespace engine
