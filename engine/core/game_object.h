#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;

/// An entity of a scene: name, tag, physics layer, active flag, transform with ordered children
/// and components. Created by scene loading, templates or `Engine::CreateObject`; owned by its
/// scene; destroyed at the end of a frame by `Engine::Destroy`.
class GameObject {
  public:
    explicit GameObject(std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    /// The object's name (renaming is allowed at any time).
    std::string name;
    /// Tag compared by contact handlers ("Untagged" by default).
    std::string tag = "Untagged";
    /// Physics layer, 0..31.
    int layer = 0;

    /// Position, rotation, scale and children.
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    /// The object's own active flag.
    bool activeSelf() const { return activeSelf_; }
    /// Active and every ancestor active: only then do its components get hooks.
    bool activeInHierarchy() const;
    /// Activates or deactivates; activation runs pending Awake/OnEnable, Start follows before the
    /// next update.
    void SetActive(bool active);
    /// Work that makes this inactive object's children, run once when it is first activated,
    /// before any of its hooks (a level map builds its layers only when it is played).
    void BuildWhenActivated(std::function<void(GameObject&)> build) { pendingBuild_ = std::move(build); }
    /// True while such work waits.
    bool HasPendingBuild() const { return static_cast<bool>(pendingBuild_); }
    /// Runs the waiting work now, if any (SetActive(true) does it).
    void BuildPending();
    /// True if `tag` equals the object's tag.
    bool CompareTag(std::string_view t) const { return tag == t; }

    /// Adds a component of type T (Awake runs at once if the object is active in a live scene).
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        c->SetPasses(Component::PassesOf<T>());
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    /// Attaches an already made component (used by the content loader).
    Component& Attach(std::unique_ptr<Component> c);
    /// The first component of type T, or nullptr.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    /// Every component of type T on this object.
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        return out;
    }
    /// Calls `fn` with each T of GetComponents in turn, without making the list (drawing).
    template <class T, class Fn>
    void VisitComponents(Fn&& fn) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) fn(*t);
    }
    /// The first T on this object or a descendant (active ones only unless `includeInactive`).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* child : transform_.Children())
            if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    /// Every T on this object and its descendants, in depth-first order.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    /// Every component, in the order they were added.
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    /// The scene that owns this object (nullptr while it is being built).
    Scene* scene() const { return scene_; }
    /// A reference that reads as null once this object is destroyed.
    Ref<GameObject> SelfRef() { return Ref<GameObject>(this, token_); }
    const std::shared_ptr<LifeToken>& Token() const { return token_; }
    /// True once Destroy was asked for it (or an ancestor); it still exists until the frame ends.
    bool IsDestroying() const;

  private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto* child : transform_.Children())
            child->gameObject().CollectInChildren<T>(out, includeInactive);
    }
    void SetSceneRecursive(Scene* s);
    // Runs activation or deactivation hooks if activeInHierarchy changed from `wasActive`.
    void OnHierarchyActiveChanged(bool wasActive);

    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<LifeToken> token_;
    Scene* scene_ = nullptr;
    std::function<void(GameObject&)> pendingBuild_;
    bool activeSelf_ = true;
    bool destroyRequested_ = false;
};

}  // namespace engine
