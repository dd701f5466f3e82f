/*
 * Runs the calls bound to a button and the handlers added in code. A binding finds its target
 * object, then the component by registered type name, and calls the method through the registry.
 * Invoke works through the bindings first and the listeners after them. The Read functions fill
 * the bindings from JSON, and an argument stays JSON until the call is made.
 */
#include "engine/ui/ui_event.h"

#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace engine {

namespace {

// One warning per broken binding, not one per click.
void WarnOnce(const ButtonBinding& b, const std::string& what) {
    static std::set<const ButtonBinding*> warned;
    if (warned.insert(&b).second) Log::Warning("button call " + b.component + "." + b.method + ": " + what);
}

}  // namespace

bool ButtonBinding::Call() const {
    GameObject* obj = target.get();
    if (!obj) {
        WarnOnce(*this, "its target object is gone");
        return false;
    }
    // A JSON null counts as no argument, the same as an empty pointer.
    const nlohmann::json* a = !arg.value || arg.value->is_null() ? nullptr : arg.value.get();
    if (component == "GameObject") {
        if (method == "SetActive" && a && a->is_boolean()) {
            obj->SetActive(a->get<bool>());
            return true;
        }
        WarnOnce(*this, "only SetActive(true or false) is known on an object");
        return false;
    }
    // Only the first component of the named type is used; a second one on the same object is not
    // reached.
    for (auto& c : obj->Components()) {
        const TypeInfo* type = Registry::Get().TypeOf(*c);
        if (!type || type->name != component) continue;
        if (!type->FindMethod(method)) {
            WarnOnce(*this, "no such method on \"" + obj->name + "\"");
            return false;
        }
        // Only JSON exceptions turn into a warning and false; any other exception passes on to the
        // caller.
        try {
            Registry::Get().Call(*c, method, a);
        } catch (const nlohmann::json::exception& e) {
            WarnOnce(*this, std::string("the bound argument does not fit: ") + e.what());
            return false;
        }
        return true;
    }
    WarnOnce(*this, "\"" + obj->name + "\" has no such component");
    return false;
}

void UiEvent::Invoke() const {
    // Handlers may change this event (add listeners, destroy the button): run from a copy.
    auto boundCalls = calls;
    auto listeners = listeners_;
    // The result is ignored, so a failed binding does not stop the ones after it.
    for (auto& b : boundCalls) b.Call();
    for (auto& fn : listeners)
        if (fn) fn();
}

void FieldTraits<CallArg>::Read(const nlohmann::json& j, CallArg& out, LoadContext& ctx, std::string_view f) {
    if (!j.is_null() && !j.is_number() && !j.is_boolean() && !j.is_string())
        ctx.Fail(f, "a number, true or false, or a string", j);
    out.value = std::make_shared<const nlohmann::json>(j);
}

void FieldTraits<UiEvent>::Read(const nlohmann::json& j, UiEvent& out, LoadContext& ctx, std::string_view f) {
    // Only the bound calls are filled here; listeners added in code stay as they are.
    FieldTraits<std::vector<ButtonBinding>>::Read(j, out.calls, ctx, f);
}

}  // namespace engine
