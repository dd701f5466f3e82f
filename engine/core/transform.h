#pragma once

#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameObject;

/// Position, rotation about z and scale of a scene object, relative to its parent, with the
/// ordered list of its children. Every scene object has exactly one.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    /// The object this transform belongs to.
    GameObject& gameObject() const { return *owner_; }

    /// Position relative to the parent, in world units.
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    /// Rotation about z relative to the parent, in degrees (counter-clockwise).
    float LocalRotation() const { return localRotation_; }
    void SetLocalRotation(float degrees);
    /// Scale relative to the parent.
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);

    /// Position in the world.
    Vec3 Position() const;
    /// Moves the object so its world position becomes `p`.
    void SetPosition(Vec3 p);
    /// Rotation about z in the world, in degrees.
    float Rotation() const;
    void SetRotation(float degrees);
    /// Scale in the world (product of the scales up the hierarchy).
    Vec3 LossyScale() const;

    /// Maps a point from this object's local space to the world.
    Vec3 TransformPoint(Vec3 local) const;
    /// Maps a world point into this object's local space.
    Vec3 InverseTransformPoint(Vec3 world) const;
    /// Moves by `delta` in world units.
    void Translate(Vec3 delta) { SetPosition(Position() + delta); }

    /// The parent transform, or nullptr for a root.
    Transform* Parent() const { return parent_; }
    /// Moves this object under `parent` (nullptr: scene root of the same scene). With
    /// `worldPositionStays` the world position, rotation and scale are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    /// Number of children.
    int ChildCount() const { return static_cast<int>(children_.size()); }
    /// Child at `index`, or nullptr if out of range.
    Transform* GetChild(int index) const;
    /// The first direct child named `name`, or a descendant by path ("a/b/c"); nullptr if none.
    Transform* Find(std::string_view path) const;
    /// Index among the parent's children.
    int SiblingIndex() const;
    /// Moves this object to `index` among its siblings.
    void SetSiblingIndex(int index);
    /// True if this is `other` or below it.
    bool IsChildOf(const Transform& other) const;
    /// Children in order.
    const std::vector<Transform*>& Children() const { return children_; }

    /// Counts every change of this transform or of an ancestor's; systems that mirror
    /// positions (physics) compare it to notice moves made by game code.
    unsigned long long Version() const;

  private:
    friend class GameObject;
    friend class Engine;
    void Detach();
    // Stamps this transform with a value no transform has had before, so Version() (the
    // largest stamp up the chain) changes whenever it or an ancestor changes, re-parenting too.
    void Touch() { version_ = ++stamp_; }
    static inline unsigned long long stamp_ = 0;

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    unsigned long long version_ = 0;
};

}  // namespace engine
