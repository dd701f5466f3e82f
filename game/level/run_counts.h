#pragma once

#include <string_view>

namespace game {

/// Adds one to the count `key` of the run report's "level" section (coins caught, obstacles
/// broken, launches ...), so a scripted run can tell what happened on the way.
void CountInReport(std::string_view key);

}  // namespace game
