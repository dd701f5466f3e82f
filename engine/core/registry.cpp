/*
 * Answers lookups over two indexes that Add fills: types_ owns each TypeInfo under its registered
 * name, and byType_ points into it by C++ type name. Create goes from a name to a new component,
 * while Call goes from a live component through TypeOf to one of its methods.
 */
#include "engine/core/registry.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace engine {

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    // Linear search in registration order; the first of two equal names wins.
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

Registry& Registry::Get() {
    static Registry registry;
    return registry;
}

void Registry::SetTypeName(Component& c, const std::string& name) {
    c.typeName_ = name;
}

const TypeInfo* Registry::Find(std::string_view name) const {
    auto it = types_.find(std::string(name));
    return it == types_.end() ? nullptr : &it->second;
}

const TypeInfo* Registry::TypeOf(const Component& c) const {
    // Matches the exact type only: a subclass that was not registered itself is not found through
    // its base.
    auto it = byType_.find(typeid(c).name());
    return it == byType_.end() ? nullptr : it->second;
}

std::unique_ptr<Component> Registry::Create(std::string_view name) const {
    const TypeInfo* t = Find(name);
    return t ? t->create() : nullptr;
}

bool Registry::Call(Component& c, std::string_view method, const nlohmann::json* arg) const {
    const TypeInfo* t = TypeOf(c);
    const MethodInfo* m = t ? t->FindMethod(method) : nullptr;
    if (!m) return false;
    m->call(c, arg);
    return true;
}

std::vector<std::string> Registry::Names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : types_) out.push_back(k);
    // The hash map has no stable order of its own.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine
