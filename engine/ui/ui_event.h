#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/field_traits.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {

/// The optional argument of a bound call: a number, bool or string from content (null = none).
struct CallArg {
    std::shared_ptr<const nlohmann::json> value;  // null: none
};

/// One call bound in content: method `method` of the first component of type `component` on
/// `target`, with `arg` if given. Component "GameObject" with method "SetActive" switches the
/// target object itself.
///
///     {"target": "/Canvas/Store", "component": "StoreScript", "method": "ButtonPressed", "arg": 1}
struct ButtonBinding {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    CallArg arg;

    /// Runs the call; false (and one warning per binding) if the target, component or method
    /// is missing.
    bool Call() const;
};

/// The click handlers of a button: the calls bound in content, run first, then the listeners
/// added in code.
class UiEvent {
  public:
    /// Calls bound in content.
    std::vector<ButtonBinding> calls;

    /// Adds a handler run after the content's calls.
    void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    /// Removes every handler added in code (content calls stay).
    void RemoveAllListeners() { listeners_.clear(); }
    /// Number of handlers added in code.
    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    /// Runs the content calls, then the listeners, in order. Handlers may add or remove
    /// listeners; those run from the next Invoke.
    void Invoke() const;

  private:
    std::vector<std::function<void()>> listeners_;
};

template <>
struct FieldTraits<CallArg> {
    static void Read(const nlohmann::json& j, CallArg& out, LoadContext& ctx, std::string_view f);
};
// A lambda object rather than a member template: the core detects records with
// decltype(RecordFields<S>::Describe), which a member template cannot satisfy.
template <>
struct RecordFields<ButtonBinding> {
    static constexpr auto Describe = [](auto&& fn) {
        fn("target", &ButtonBinding::target);
        fn("component", &ButtonBinding::component);
        fn("method", &ButtonBinding::method);
        fn("arg", &ButtonBinding::arg);
    };
};
/// A list of bindings: [{"target": ..., "component": ..., "method": ..., "arg": ...}, ...].
template <>
struct FieldTraits<UiEvent> {
    static void Read(const nlohmann::json& j, UiEvent& out, LoadContext& ctx, std::string_view f);
};

}  // namespace engine
