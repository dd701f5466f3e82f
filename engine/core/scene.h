#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {

/// A loaded scene: its name, its number in the scene list (-1 for the keep-across-loads scene
/// and scenes made in code) and the scene objects it owns.
class Scene {
  public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }

    /// Takes ownership of an object; a root (no parent) is appended to the root order.
    GameObject& Adopt(std::unique_ptr<GameObject> obj);
    /// Gives up ownership of `obj` (it must belong here) without destroying it.
    std::unique_ptr<GameObject> Release(GameObject& obj);
    /// Root objects in order.
    std::vector<GameObject*> Roots() const;
    /// Finds an object by path from the roots ("Canvas/Panel/Text"); includes inactive objects.
    GameObject* FindPath(std::string_view path) const;
    /// Finds the first object named `name` anywhere (active objects only unless `includeInactive`).
    GameObject* FindByName(std::string_view name, bool includeInactive = false) const;
    /// Calls `fn` for every object, depth-first, roots in order.
    template <class Fn>
    void ForEach(Fn&& fn) const {
        for (auto* r : roots_) Visit(&r->transform(), fn);
    }

    /// True once the scene is running (its objects got their hooks).
    bool live() const { return live_; }
    void SetLive(bool on) { live_ = on; }
    /// Number of objects owned.
    size_t ObjectCount() const { return objects_.size(); }

    /// Counts the changes that can put an object or a component in a new place in scene order:
    /// objects adopted, re-parented or moved among their siblings, components added, scenes
    /// swapped. Removals are not counted (nothing else moves when something goes). The engine's
    /// per-pass lists are gathered again when it has changed.
    static unsigned long long OrderVersion() { return orderVersion_; }
    /// Records such a change.
    static void OrderChanged() { ++orderVersion_; }

  private:
    template <class Fn>
    static void Visit(Transform* t, Fn& fn) {
        fn(t->gameObject());
        for (auto* c : t->Children()) Visit(c, fn);
    }
    std::string name_;
    int buildIndex_;
    // Every object of the scene, roots and descendants alike, in no particular order.
    std::vector<std::unique_ptr<GameObject>> objects_;
    // The roots in scene order; the transform tree orders the rest.
    std::vector<GameObject*> roots_;
    // True once the scene's objects have been activated; objects added after that wake at once.
    bool live_ = false;
    static inline unsigned long long orderVersion_ = 0;
    friend class Engine;
    friend class GameObject;
    friend class Transform;
};

}  // namespace engine
