/*
 * Checks JSON values from content and turns them into typed fields, throwing a ContentError that
 * names the place when a value has the wrong shape. The field readers test the JSON type before
 * converting, while ReadCallArgument leaves that to the library. Object references take a second
 * pass: reading only queues a fix through LoadContext::Defer, and the fix looks the object up
 * later.
 */
#include "engine/core/field_traits.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"

namespace engine {

void LoadContext::Fail(std::string_view field, std::string_view expected, const nlohmann::json& got) const {
    std::string shown = got.dump();
    // Text over 60 bytes is cut to 57 plus three dots, so 60 is the longest shown.
    if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
    throw ContentError(Where(field) + ": expected " + std::string(expected) + ", got " + shown);
}

template <class T>
void ReadNumber(const nlohmann::json& j, T& out, LoadContext& ctx, std::string_view f) {
    if (!j.is_number()) ctx.Fail(f, "a number", j);
    if constexpr (std::is_integral_v<T>) {
        // The library types 3.0 as a float, so an integral field takes 3 but refuses 3.0.
        if (!j.is_number_integer()) ctx.Fail(f, "a whole number", j);
    }
    out = j.get<T>();
}

void FieldTraits<bool>::Read(const nlohmann::json& j, bool& out, LoadContext& ctx, std::string_view f) {
    if (!j.is_boolean()) ctx.Fail(f, "true or false", j);
    out = j.get<bool>();
}

void FieldTraits<std::string>::Read(const nlohmann::json& j, std::string& out, LoadContext& ctx,
                                    std::string_view f) {
    if (!j.is_string()) ctx.Fail(f, "a string", j);
    out = j.get<std::string>();
}

size_t ListSize(const nlohmann::json& j, LoadContext& ctx, std::string_view f) {
    if (!j.is_array()) ctx.Fail(f, "a list", j);
    return j.size();
}

const nlohmann::json& ListItem(const nlohmann::json& j, size_t i) {
    return j[i];
}

std::optional<std::string> NameOrNone(const nlohmann::json& j, LoadContext& ctx, std::string_view f,
                                      std::string_view expected) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return std::nullopt;
    if (!j.is_string()) ctx.Fail(f, expected, j);
    return j.get<std::string>();
}

void CheckObject(const nlohmann::json& j, LoadContext& ctx, std::string_view f) {
    if (!j.is_object()) ctx.Fail(f, "an object", j);
}

const nlohmann::json* FindMember(const nlohmann::json& j, std::string_view name) {
    // The returned pointer leads into j, so it is valid only while j lives unchanged.
    auto it = j.find(std::string(name));
    return it == j.end() ? nullptr : &*it;
}

std::vector<std::string> MemberNames(const nlohmann::json& j) {
    std::vector<std::string> names;
    for (auto it = j.begin(); it != j.end(); ++it) names.push_back(it.key());
    return names;
}

template <class T>
void ReadCallArgument(const nlohmann::json& j, T& out) {
    j.get_to(out);
}

// Every arithmetic type a field may have, and every type a bound call may take.
#define BRAMBLE_FIELD_NUMBER(T)                                                             \
    template void ReadNumber<T>(const nlohmann::json&, T&, LoadContext&, std::string_view); \
    template void ReadCallArgument<T>(const nlohmann::json&, T&);
// A type missing from this list compiles in a caller but fails to link, as the bodies are in this
// .cpp. bool and std::string need only the call form, having their own field readers.
BRAMBLE_FIELD_NUMBER(char)
BRAMBLE_FIELD_NUMBER(signed char)
BRAMBLE_FIELD_NUMBER(unsigned char)
BRAMBLE_FIELD_NUMBER(short)
BRAMBLE_FIELD_NUMBER(unsigned short)
BRAMBLE_FIELD_NUMBER(int)
BRAMBLE_FIELD_NUMBER(unsigned)
BRAMBLE_FIELD_NUMBER(long)
BRAMBLE_FIELD_NUMBER(unsigned long)
BRAMBLE_FIELD_NUMBER(long long)
BRAMBLE_FIELD_NUMBER(unsigned long long)
BRAMBLE_FIELD_NUMBER(float)
BRAMBLE_FIELD_NUMBER(double)
#undef BRAMBLE_FIELD_NUMBER
template void ReadCallArgument<bool>(const nlohmann::json&, bool&);
template void ReadCallArgument<std::string>(const nlohmann::json&, std::string&);

void ReadFloats(const nlohmann::json& j, float* out, size_t minCount, size_t maxCount, LoadContext& ctx,
                std::string_view f, std::string_view expected) {
    // Up to maxCount floats are written in a row from out. A shorter list leaves the rest
    // untouched, so callers set those defaults first.
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) ctx.Fail(f, expected, j);
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) ctx.Fail(f, expected, j);
        out[i] = j[i].get<float>();
    }
}

void FieldTraits<Color>::Read(const nlohmann::json& j, Color& c, LoadContext& ctx, std::string_view f) {
    // [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // The length is tested before s[0] is read, and it keeps each hex(at) below inside the
        // text.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            ctx.Fail(f, "a colour \"#rrggbb\" or \"#rrggbbaa\"", j);
        auto hex = [&](size_t at) {
            unsigned v = 0;
            for (size_t i = at; i < at + 2; ++i) {
                char ch = s[i];
                unsigned d = ch >= '0' && ch <= '9'   ? static_cast<unsigned>(ch - '0')
                             : ch >= 'a' && ch <= 'f' ? static_cast<unsigned>(ch - 'a' + 10)
                             : ch >= 'A' && ch <= 'F' ? static_cast<unsigned>(ch - 'A' + 10)
                                                      : 99u;
                // 99 is above the value of any hex digit, so it can mark a bad character.
                if (d == 99u) ctx.Fail(f, "a colour \"#rrggbb\" or \"#rrggbbaa\"", j);
                v = v * 16 + d;
            }
            return static_cast<float>(v) / 255.0f;
        };
        // "#ff8000" gives 255, 128 and 0, so about 1, 0.502 and 0, with alpha 1 because the text
        // has only 7 characters.
        c = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        return;
    }
    // A three-number list never writes a, so opaque is set beforehand.
    c.a = 1;
    ReadFloats(j, &c.r, 3, 4, ctx, f, "[r, g, b] or [r, g, b, a]");
}

GameObject* ResolveOrFail(const std::string& path, LoadContext& ctx, const std::string& field) {
    GameObject* obj = ctx.ResolveObject(path);
    if (!obj) throw ContentError(ctx.Where(field) + ": no object at \"" + path + "\"");
    return obj;
}

Component* FirstComponentMatching(GameObject& obj, bool (*matches)(Component&)) {
    return NthComponentMatching(obj, matches, 0);
}

Component* NthComponentMatching(GameObject& obj, bool (*matches)(Component&), size_t index) {
    // index drops on matches only, since && skips the decrement otherwise: with index 1, the first
    // match lowers it to 0 and the second is returned.
    for (auto& c : obj.Components())
        if (matches(*c) && index-- == 0) return c.get();
    return nullptr;
}

size_t ComponentIndex(const std::string& text, LoadContext& ctx, const std::string& field) {
    // Three digits at most, so std::stoul cannot overflow; empty text, a sign or a space is
    // refused too.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        ctx.Fail(field, "a component index after '#'", nlohmann::json(text));
    return static_cast<size_t>(std::stoul(text));
}

void FieldTraits<Ref<GameObject>>::Read(const nlohmann::json& j, Ref<GameObject>& out, LoadContext& ctx,
                                        std::string_view f) {
    out = nullptr;
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return;
    if (!j.is_string()) ctx.Fail(f, "an object path", j);
    std::string path = j.get<std::string>(), field(f);
    LoadContext* c = &ctx;
    // out and ctx are held by address, so both must stay in place until the fix runs; the vector
    // reader sizes its list before reading items, which keeps their addresses fixed. path and
    // field are copies, as j and f may be gone by then.
    ctx.Defer([&out, path, field, c] { out = ResolveOrFail(path, *c, field)->SelfRef(); });
}

}  // namespace engine
