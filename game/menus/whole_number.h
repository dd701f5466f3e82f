#pragma once

#include <optional>
#include <string_view>

namespace game {

/// The whole number written in a content text ("1500", " 20 ", "-3"), or nullopt when the text
/// holds anything else (empty, "12a", "1.5", out of the int range). Store prices and required
/// levels are such texts.
std::optional<int> ParseWholeNumber(std::string_view text);

/// The whole number in `text`; throws ContentError saying what the text is for when it holds none.
int WholeNumberOrFail(std::string_view text, std::string_view what);

}  // namespace game
