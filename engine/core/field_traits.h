#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/assets.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class GameObject;
class Component;

/// A content file that cannot be used: the message names the place and what was expected.
class ContentError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// What a field reader needs while a scene or template is being built: where it is (for
/// messages), and a place to put reference fix-ups that run once every object exists.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    /// "object path, Component.field" of the value being read, for messages.
    virtual std::string Where(std::string_view field) const = 0;
    /// Resolves an object reference written in content (see the content loader for the forms).
    virtual GameObject* ResolveObject(const std::string& path) const = 0;
    /// Runs `fix` after every object of the file exists.
    virtual void Defer(std::function<void()> fix) = 0;

    /// Throws a ContentError naming the place.
    [[noreturn]] void Fail(std::string_view field, std::string_view expected,
                           const nlohmann::json& got) const;
};

/// How a field of type T is read from content. Specialise for new field types.
template <class T, class Enable = void>
struct FieldTraits;

// The readers below touch content values only through these functions (field_traits.cpp), so
// a header that describes fields needs no more of the JSON library than its declarations.

/// Reads a number into `out`; fails unless it is one (a whole number for integral types).
template <class T>
void ReadNumber(const nlohmann::json& j, T& out, LoadContext& ctx, std::string_view f);
/// The length of a list; fails unless `j` is one.
size_t ListSize(const nlohmann::json& j, LoadContext& ctx, std::string_view f);
/// Item `i` of a list.
const nlohmann::json& ListItem(const nlohmann::json& j, size_t i);
/// A name or path: nothing for null or "", the text for a string; fails with `expected` otherwise.
std::optional<std::string> NameOrNone(const nlohmann::json& j, LoadContext& ctx, std::string_view f,
                                      std::string_view expected);
/// Fails unless `j` is an object.
void CheckObject(const nlohmann::json& j, LoadContext& ctx, std::string_view f);
/// Member `name` of an object, or null.
const nlohmann::json* FindMember(const nlohmann::json& j, std::string_view name);
/// The member names of an object, in its order.
std::vector<std::string> MemberNames(const nlohmann::json& j);
/// Sets `out` from a bound call's argument (a number, true or false, or a string); throws the
/// JSON library's exception when the value does not fit.
template <class T>
void ReadCallArgument(const nlohmann::json& j, T& out);

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const nlohmann::json& j, T& out, LoadContext& ctx, std::string_view f) {
        ReadNumber(j, out, ctx, f);
    }
};

template <>
struct FieldTraits<bool> {
    static void Read(const nlohmann::json& j, bool& out, LoadContext& ctx, std::string_view f);
};

template <>
struct FieldTraits<std::string> {
    static void Read(const nlohmann::json& j, std::string& out, LoadContext& ctx, std::string_view f);
};

/// Reads an array of N numbers into floats (vectors and colours).
void ReadFloats(const nlohmann::json& j, float* out, size_t minCount, size_t maxCount, LoadContext& ctx,
                std::string_view f, std::string_view expected);

template <>
struct FieldTraits<Vec2> {
    static void Read(const nlohmann::json& j, Vec2& v, LoadContext& ctx, std::string_view f) {
        ReadFloats(j, &v.x, 2, 2, ctx, f, "[x, y]");
    }
};
template <>
struct FieldTraits<Vec3> {
    static void Read(const nlohmann::json& j, Vec3& v, LoadContext& ctx, std::string_view f) {
        v.z = 0;
        ReadFloats(j, &v.x, 2, 3, ctx, f, "[x, y] or [x, y, z]");
    }
};
template <>
struct FieldTraits<Color> {
    static void Read(const nlohmann::json& j, Color& c, LoadContext& ctx, std::string_view f);
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static void Read(const nlohmann::json& j, std::vector<T>& out, LoadContext& ctx, std::string_view f) {
        size_t size = ListSize(j, ctx, f);
        out.clear();
        out.resize(size);
        for (size_t i = 0; i < size; ++i) {
            std::string itemName = std::string(f) + "[" + std::to_string(i) + "]";
            FieldTraits<T>::Read(ListItem(j, i), out[i], ctx, itemName);
        }
    }
};

/// Resolves `path` in `ctx` into the object or its first component of type T; throws if absent.
GameObject* ResolveOrFail(const std::string& path, LoadContext& ctx, const std::string& field);
Component* FirstComponentMatching(GameObject& obj, bool (*matches)(Component&));
/// The `index`-th component of `obj` that `matches`, or nullptr.
Component* NthComponentMatching(GameObject& obj, bool (*matches)(Component&), size_t index);
/// Reads the N of a "path#N" component reference; throws if it is not a number.
size_t ComponentIndex(const std::string& text, LoadContext& ctx, const std::string& field);

/// Object references: a path string (see the content loader), or null for none.
template <>
struct FieldTraits<Ref<GameObject>> {
    static void Read(const nlohmann::json& j, Ref<GameObject>& out, LoadContext& ctx, std::string_view f);
};

/// Component references: the path of the object; its first component of type T is taken, or
/// the N-th with "path#N" (an object with two audio sources, say).
template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void Read(const nlohmann::json& j, Ref<T>& out, LoadContext& ctx, std::string_view f) {
        out = nullptr;
        std::optional<std::string> named = NameOrNone(j, ctx, f, "an object path");
        if (!named) return;
        // "path#N" takes the N-th (from 0) component of the type on that object.
        std::string path = *named, field(f);
        size_t index = 0;
        if (auto hash = path.rfind('#'); hash != std::string::npos) {
            index = ComponentIndex(path.substr(hash + 1), ctx, field);
            path = path.substr(0, hash);
        }
        LoadContext* c = &ctx;
        ctx.Defer([&out, path, field, c, index] {
            GameObject* obj = ResolveOrFail(path, *c, field);
            Component* comp = NthComponentMatching(
                *obj, [](Component& x) { return dynamic_cast<T*>(&x) != nullptr; }, index);
            if (!comp)
                throw ContentError(c->Where(field) + ": object \"" + path +
                                   "\" has no component of the expected type" +
                                   (index ? " at index " + std::to_string(index) : std::string()));
            out = static_cast<T*>(comp)->template SelfRef<T>();
        });
    }
};

/// Asset references: the asset's name (null or "" for none).
template <class T>
struct FieldTraits<std::shared_ptr<T>, std::void_t<decltype(AssetTraits<T>::kind)>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<T>& out, LoadContext& ctx, std::string_view f) {
        out = nullptr;
        std::optional<std::string> name =
            NameOrNone(j, ctx, f, std::string("the name of a ") + AssetTraits<T>::kind);
        if (!name) return;
        std::string error;
        out = Assets::Load<T>(*name, error);
        if (!out) throw ContentError(ctx.Where(f) + ": " + error);
    }
};

/// Describes a plain record's members for content (records inside component fields).
template <class S>
struct RecordFields;

template <class S>
struct FieldTraits<S, std::void_t<decltype(sizeof(RecordFields<S>))>> {
    static void Read(const nlohmann::json& j, S& out, LoadContext& ctx, std::string_view f) {
        CheckObject(j, ctx, f);
        RecordFields<S>::Describe([&](std::string_view name, auto S::*member) {
            const nlohmann::json* value = FindMember(j, name);
            if (!value) return;
            using M = std::remove_reference_t<decltype(out.*member)>;
            FieldTraits<M>::Read(*value, out.*member, ctx, std::string(f) + "." + std::string(name));
        });
        for (const std::string& key : MemberNames(j)) {
            bool known = false;
            RecordFields<S>::Describe([&](std::string_view name, auto) { known = known || name == key; });
            if (!known) throw ContentError(ctx.Where(f) + ": unknown field \"" + key + "\"");
        }
    }
};

}  // namespace engine
