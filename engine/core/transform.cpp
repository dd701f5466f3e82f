/*
 * Works out world placement on demand by walking the parent links, so no world value is cached and
 * a parent's change shows in its children at once. World setters turn their value into a local one
 * and pass it to the local setters, which stamp the transform for Version(). An object sits in at
 * most one list, its parent's children or its scene's roots, and SetParent and SetSiblingIndex
 * keep those lists in step with parent_.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Touch();
}

void Transform::SetLocalRotation(float degrees) {
    localRotation_ = degrees;
    Touch();
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    Touch();
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    // Scale, then rotate about z, then translate; repeated up the hierarchy.
    Vec3 p = local.Scaled(localScale_);
    float r = localRotation_ * kDegToRad;
    float c = std::cos(r), s = std::sin(r);
    Vec3 rotated{p.x * c - p.y * s, p.x * s + p.y * c, p.z};
    Vec3 out = rotated + localPosition_;
    return parent_ ? parent_->TransformPoint(out) : out;
}

// Undoes TransformPoint in reverse, outermost parent first. With scale 2, rotation 90 and position
// (10, 0), local (1, 0) maps to (10, 2); here that becomes (0, 2), then (2, 0), then (1, 0) again.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    p -= localPosition_;
    float r = -localRotation_ * kDegToRad;
    float c = std::cos(r), s = std::sin(r);
    Vec3 unrotated{p.x * c - p.y * s, p.x * s + p.y * c, p.z};
    // An axis scaled to zero is divided by 1 instead, which avoids a division by zero.
    auto safe = [](float v) { return v == 0 ? 1.0f : v; };
    return {unrotated.x / safe(localScale_.x), unrotated.y / safe(localScale_.y),
            unrotated.z / safe(localScale_.z)};
}

Vec3 Transform::Position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

float Transform::Rotation() const {
    return localRotation_ + (parent_ ? parent_->Rotation() : 0.0f);
}

void Transform::SetRotation(float degrees) {
    // Rotations add up the chain: under a parent at 30 degrees, a world rotation of 90 is stored
    // as 60. Nothing wraps the angle to 0 to 360.
    SetLocalRotation(degrees - (parent_ ? parent_->Rotation() : 0.0f));
}

Vec3 Transform::LossyScale() const {
    return parent_ ? localScale_.Scaled(parent_->LossyScale()) : localScale_;
}

unsigned long long Transform::Version() const {
    unsigned long long v = version_;
    for (const Transform* t = parent_; t; t = t->parent_) v = std::max(v, t->version_);
    return v;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Takes the first child matching each part and never backs up to try a later child of the same
// name. An empty path gives nullptr, and "a/" gives the same result as "a".
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto* c : at->children_)
            if (c->gameObject().name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return at == this ? nullptr : const_cast<Transform*>(at);
}

int Transform::SiblingIndex() const {
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return static_cast<int>(it - parent_->children_.begin());
    }
    if (Scene* s = owner_->scene()) {
        // Roots have no parent list, so their order is the scene's. An object with neither parent
        // nor scene reports 0.
        auto it = std::find(s->roots_.begin(), s->roots_.end(), owner_);
        return static_cast<int>(it - s->roots_.begin());
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto move = [&](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        list.erase(it);
        // Clamped after the erase, so the index counts the list without this item: moving A to 2
        // in [A, B, C] leaves [B, C] and gives [B, C, A]. Larger values also mean last.
        size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
        Scene::OrderChanged();
    };
    if (parent_)
        move(parent_->children_, this);
    else if (Scene* s = owner_->scene())
        move(s->roots_, owner_);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// Leaves the object in no list, with its scene unchanged; the caller must put it in its new place.
void Transform::Detach() {
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
        parent_ = nullptr;
    } else if (Scene* s = owner_->scene()) {
        auto& roots = s->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), owner_), roots.end());
    }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // IsChildOf counts the transform itself, so this refuses both itself and its descendants as
    // parent; either would make a loop that the walks up the chain never leave.
    if (parent == parent_ || (parent && parent->IsChildOf(*this))) return;
    // World values and the active state must be read before Detach, while the old parent chain
    // still stands.
    Vec3 pos = Position();
    float rot = Rotation();
    Vec3 scale = LossyScale();
    bool wasActive = owner_->activeInHierarchy();
    Detach();
    parent_ = parent;
    Scene::OrderChanged();
    if (parent) {
        parent->children_.push_back(this);
        if (parent->owner_->scene() != owner_->scene()) owner_->SetSceneRecursive(parent->owner_->scene());
    } else if (Scene* s = owner_->scene()) {
        s->roots_.push_back(owner_);
    }
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        Vec3 ps = parent ? parent->LossyScale() : Vec3{1, 1, 1};
        auto safe = [](float v) { return v == 0 ? 1.0f : v; };
        // Divides out the new parent's scale: a world scale of 2 under a parent of scale 4 becomes
        // 0.5 locally.
        SetLocalScale({scale.x / safe(ps.x), scale.y / safe(ps.y), scale.z / safe(ps.z)});
    }
    // Needed even when the local values are kept: the new ancestors may carry older stamps, and
    // Version() has to change all the same.
    Touch();
    owner_->OnHierarchyActiveChanged(wasActive);
}

}  // namespace engine
