/*
 * Gives components their enabled state, their timed tasks and calls to methods by name. Tasks and
 * delayed calls are handed to the engine's task runner with the component as their owner, which is
 * how they are later stopped or looked up. Most calls that stop or query do nothing once the
 * engine is gone, while starting one needs it to exist.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"

namespace engine {

Component::Component() : token_(std::make_shared<LifeToken>()) {}

// Whoever shares the token can still read it after the component is gone, and sees it marked dead.
Component::~Component() {
    token_->alive = false;
}

Transform& Component::transform() const {
    return owner_->transform();
}

void Component::SetPasses(unsigned p) {
    if (passes_ == p) return;
    passes_ = p;
    Scene::OrderChanged();  // the pass lists hold it by its passes
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    // The flag is stored even when the owner is inactive or the component has not awoken; only the
    // hooks are skipped then.
    enabled_ = on;
    if (!owner_ || !owner_->activeInHierarchy() || !Engine::Exists() || !awoken_) return;
    // enabledCalled_ keeps OnEnable and OnDisable in pairs. It changes before the hook runs, so a
    // hook that calls SetEnabled again sees the new state.
    if (on && !enabledCalled_) {
        enabledCalled_ = true;
        OnEnable();
        Engine::Get().AwakeComponent(*this);  // queues Start if it has not run yet
    } else if (!on && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

TaskHandle Component::StartCoroutine(Task task) {
    if (!owner_ || !owner_->activeInHierarchy() || destroyed_) {
        Log::Warning("A timed task cannot start on an inactive or destroyed object: " +
                     (owner_ ? owner_->name : std::string("?")));
        return {};
    }
    return Engine::Get().tasks().Start(*this, std::move(task));
}

void Component::StopCoroutine(const TaskHandle& handle) {
    if (handle && Engine::Exists()) Engine::Get().tasks().Stop(handle);
}

void Component::StopAllCoroutines() {
    if (Engine::Exists()) Engine::Get().tasks().StopAll(*this);
}

void Component::Invoke(std::string_view method, float delay) {
    // The name is looked up now, not when the delay ends, so an unknown method is logged at once
    // and nothing is queued.
    const TypeInfo* type = Registry::Get().TypeOf(*this);
    const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
    if (!m) {
        Log::Error("Invoke: no method \"" + std::string(method) + "\" registered on " +
                   (type ? type->name : std::string("an unregistered component")));
        return;
    }
    auto call = m->call;
    Component* self = this;
    Engine::Get().tasks().Invoke(*this, std::string(method), delay, [call, self] { call(*self, nullptr); });
}

void Component::CancelInvoke(std::string_view method) {
    if (Engine::Exists()) Engine::Get().tasks().CancelInvoke(*this, std::string(method));
}

bool Component::IsInvoking(std::string_view method) const {
    return Engine::Exists() && Engine::Get().tasks().IsInvoking(*this, std::string(method));
}

}  // namespace engine
