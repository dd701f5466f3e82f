/*
 * Turns content texts into ints, with one function that reports failure as an empty result and
 * another that builds on it and throws.
 */
#include "game/menus/whole_number.h"

#include <charconv>
#include <string>

#include "engine/core/field_traits.h"

namespace game {

std::optional<int> ParseWholeNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first character that does not fit: "12a" gives 12 with `end` at the
    // "a", so comparing `end` with the text's end rejects it.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

int WholeNumberOrFail(std::string_view text, std::string_view what) {
    auto value = ParseWholeNumber(text);
    if (!value)
        throw engine::ContentError(std::string(what) + " must be a whole number, got \"" + std::string(text) +
                                   "\"");
    return *value;
}

}  // namespace game
