#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/field_traits.h"

namespace engine {

/// One editor field of a component type: its name and how to set it from a content value.
struct FieldInfo {
    std::string name;
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> set;
};

/// One named method: callable from content (button bindings), named delayed calls and tests.
/// `arg` is the bound argument from content, or null for none.
struct MethodInfo {
    std::string name;
    std::function<void(Component&, const nlohmann::json* arg)> call;
};

/// A registered component type.
struct TypeInfo {
    std::string name;
    const std::type_info* type = nullptr;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
};

/// Fluent description of a type's fields and methods, used once next to each class.
template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(&info) {}
    /// An editor field set by name from scene and template files (a member of T or of a base).
    template <class V, class B>
    requires std::is_base_of_v<B, T> TypeBuilder& Field(std::string name, V B::*member) {
        std::string label = name;
        info_->fields.push_back(
            {std::move(name), [member, label](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                 FieldTraits<V>::Read(j, static_cast<T&>(c).*member, ctx, label);
             }});
        return *this;
    }
    /// A method with no argument.
    TypeBuilder& Method(std::string name, void (T::*fn)()) {
        info_->methods.push_back(
            {std::move(name), [fn](Component& c, const nlohmann::json*) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    /// A method with one argument taken from content (int, float, bool or string).
    template <class A>
    TypeBuilder& Method(std::string name, void (T::*fn)(A)) {
        using Plain = std::remove_cvref_t<A>;
        info_->methods.push_back({std::move(name), [fn](Component& c, const nlohmann::json* arg) {
                                      Plain value{};
                                      if (arg) ReadCallArgument(*arg, value);
                                      (static_cast<T&>(c).*fn)(value);
                                  }});
        return *this;
    }

  private:
    TypeInfo* info_;
};

/// Every component type the content can name. Types register once, at start-up, through the
/// BRAMBLE_COMPONENT function next to each class, called from their module's registration list.
class Registry {
  public:
    static Registry& Get();

    template <class T>
    TypeBuilder<T> Add(std::string name) {
        TypeInfo& info = types_[name];
        info = TypeInfo{};
        info.name = name;
        info.type = &typeid(T);
        info.create = [name] {
            auto c = std::make_unique<T>();
            c->SetPasses(Component::PassesOf<T>());
            SetTypeName(*c, name);
            return std::unique_ptr<Component>(std::move(c));
        };
        byType_[info.type->name()] = &info;
        return TypeBuilder<T>(info);
    }
    /// The type registered as `name`, or nullptr.
    const TypeInfo* Find(std::string_view name) const;
    /// The registration of a live component's dynamic type, or nullptr.
    const TypeInfo* TypeOf(const Component& c) const;
    /// Makes a component of registered type `name` (nullptr if unknown).
    std::unique_ptr<Component> Create(std::string_view name) const;
    /// Calls method `method` on `c`; false (and nothing happens) if not registered.
    bool Call(Component& c, std::string_view method, const nlohmann::json* arg = nullptr) const;
    /// Names of every registered type, sorted (for error messages).
    std::vector<std::string> Names() const;

  private:
    static void SetTypeName(Component& c, const std::string& name);
    std::unordered_map<std::string, TypeInfo> types_;
    std::unordered_map<std::string, TypeInfo*> byType_;
};

}  // namespace engine

/// Declares the registration of component `Type`; follow it with a body that describes the
/// fields and methods on `r`:
///
///     BRAMBLE_COMPONENT(CoinScript) { r.Field("value", &CoinScript::value); }
///
/// and list `BRAMBLE_REGISTER(CoinScript);` in the module's registration function.
#define BRAMBLE_COMPONENT(Type)                                         \
    static void BrambleDescribe_##Type(::engine::TypeBuilder<Type>& r); \
    void BrambleRegister_##Type() {                                     \
        auto builder = ::engine::Registry::Get().Add<Type>(#Type);      \
        BrambleDescribe_##Type(builder);                                \
    }                                                                   \
    static void BrambleDescribe_##Type([[maybe_unused]] ::engine::TypeBuilder<Type>& r)

/// Runs the registration declared with BRAMBLE_COMPONENT(Type) (same namespace).
#define BRAMBLE_REGISTER(Type)         \
    do {                               \
        void BrambleRegister_##Type(); \
        BrambleRegister_##Type();      \
    } while (0)
