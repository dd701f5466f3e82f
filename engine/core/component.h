#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class GameObject;
class Transform;
class Collider2D;
class TaskList;
struct Task;
struct TaskHandle;
struct Collision2D;

/// Base of every behaviour attached to a scene object. Override only the hooks you need; the
/// engine calls them on its main thread in the documented frame order (see Engine).
class Component {
  public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    /// Once, when the object is first active (before any Start of the same scene).
    virtual void Awake() {}
    /// Each time the component becomes active and enabled.
    virtual void OnEnable() {}
    /// Each time it stops being active and enabled (also before OnDestroy).
    virtual void OnDisable() {}
    /// Once, before the first Update or FixedUpdate after Awake.
    virtual void Start() {}
    /// Once per frame.
    virtual void Update() {}
    /// Once per fixed step (0.02 s of game time), before the physics step.
    virtual void FixedUpdate() {}
    /// Once per frame after every Update, tasks and tweens.
    virtual void LateUpdate() {}
    /// Once per frame in the interface pass, after the world is drawn.
    virtual void OnGUI() {}
    /// A solid contact with another collider began (delivered after the physics step).
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    /// Another collider entered one of this object's triggers, or this entered a trigger.
    virtual void OnTriggerEnter2D(Collider2D&) {}
    /// Once, when the component or its object is destroyed at the end of a frame.
    virtual void OnDestroy() {}
    /// The game's window gained (true) or lost (false) the keyboard and pointer focus.
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    /// The app was sent to the background (true: minimised, another app in front) or came back.
    virtual void OnApplicationPause(bool /*paused*/) {}
    /// Once, right after the scene or template that holds it was built from content, every
    /// reference resolved and before any Awake: throw ContentError for content it cannot use,
    /// so the load stops with a line naming the file and the object.
    virtual void CheckContent() {}

    /// The scene object this component belongs to.
    GameObject& gameObject() const { return *owner_; }
    /// The owner's transform.
    Transform& transform() const;
    /// Whether the per-frame hooks run (the object must also be active).
    bool enabled() const { return enabled_; }
    /// Switches the component on or off; OnEnable/OnDisable follow.
    void SetEnabled(bool on);
    /// True if enabled and its object is active in the hierarchy.
    bool isActiveAndEnabled() const;
    /// The registered type name ("CharacterScript"); empty for unregistered types.
    const std::string& TypeName() const { return typeName_; }

    /// A reference that reads as null after this component is destroyed.
    template <class T = Component>
    Ref<T> SelfRef() {
        return Ref<T>(static_cast<T*>(this), token_);
    }
    const std::shared_ptr<LifeToken>& Token() const { return token_; }

    // Timed tasks owned by this component (engine/tasks); all stop when it is destroyed.
    /// Starts a coroutine task owned by this component; it runs to its first wait at once.
    TaskHandle StartCoroutine(Task task);
    /// Stops one task started by this component; a stale or empty handle is ignored.
    void StopCoroutine(const TaskHandle& handle);
    /// Stops every task of this component.
    void StopAllCoroutines();
    /// Calls the registered method `method` of this component after `delay` seconds of game time.
    void Invoke(std::string_view method, float delay);
    /// Cancels pending named calls of `method` (all of them when empty).
    void CancelInvoke(std::string_view method = {});
    /// True if a named call of `method` is pending.
    bool IsInvoking(std::string_view method) const;

    /// Frame passes a type takes part in (bits of Pass); set from the type when it is made, so
    /// objects that do not override a hook cost nothing in that pass.
    enum Pass : unsigned { kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4, kOnGUI = 8, kAllPasses = 15 };
    template <class T>
    static constexpr unsigned PassesOf() {
        unsigned p = 0;
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) p |= kUpdate;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) p |= kFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) p |= kLateUpdate;
        if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>) p |= kOnGUI;
        return p;
    }
    unsigned passes() const { return passes_; }
    void SetPasses(unsigned p);

  private:
    friend class GameObject;
    friend class Engine;
    friend class Registry;
    unsigned passes_ = kAllPasses;
    GameObject* owner_ = nullptr;
    std::shared_ptr<LifeToken> token_;
    std::string typeName_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool destroyed_ = false;
    bool startQueued_ = false;  // in the engine's list of pending Starts
    bool leaving_ = false;  // being freed: the engine takes it out of its pass lists
};

}  // namespace engine
