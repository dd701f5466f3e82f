/*
 * Keeps a scene object's active state, components and scene membership in step. Whether it is
 * active or being destroyed is worked out by walking up its ancestors on each call. Flag changes
 * and new components reach the Engine for hooks only while the scene is live.
 */
#include "engine/core/game_object.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace engine {

GameObject::GameObject(std::string n)
    : name(std::move(n)), transform_(*this), token_(std::make_shared<LifeToken>()) {}

GameObject::~GameObject() {
    // Refs share this token and can outlive the object.
    token_->alive = false;
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

bool GameObject::IsDestroying() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (t->gameObject().destroyRequested_) return true;
    return false;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Built while the flag is still off, so Attach wakes nothing under this object early.
    if (active) BuildPending();
    bool was = activeInHierarchy();
    activeSelf_ = active;
    OnHierarchyActiveChanged(was);
}

void GameObject::BuildPending() {
    if (!pendingBuild_) return;
    // Emptied before the call, so a nested BuildPending finds nothing to run again.
    auto build = std::move(pendingBuild_);
    pendingBuild_ = nullptr;
    build(*this);
}

void GameObject::OnHierarchyActiveChanged(bool wasActive) {
    bool now = activeInHierarchy();
    // Under an inactive parent the flag can flip without changing this result, and then no hooks
    // run.
    if (now == wasActive || !scene_ || !scene_->live_ || !Engine::Exists()) return;
    if (now)
        Engine::Get().Activate(*this);
    else
        Engine::Get().Deactivate(*this);
}

Component& GameObject::Attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    Scene::OrderChanged();
    if (scene_ && scene_->live_ && activeInHierarchy() && Engine::Exists()) Engine::Get().AwakeComponent(ref);
    return ref;
}

void GameObject::SetSceneRecursive(Scene* s) {
    Scene* old = scene_;
    if (old == s) return;
    if (old && s) s->Adopt(old->Release(*this));
    scene_ = s;
    for (auto* c : transform_.Children()) c->gameObject().SetSceneRecursive(s);
}

}  // namespace engine
