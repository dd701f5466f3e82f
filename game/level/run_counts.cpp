/*
 * Keeps named tallies in the run report's JSON.
 */
#include "game/level/run_counts.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/run_report.h"

namespace game {

void CountInReport(std::string_view key) {
    auto& count = engine::RunReport::Section("level")[std::string(key)];
    // A new key holds null, not a number, so its first count is 1.
    count = count.is_number() ? count.get<int>() + 1 : 1;
}

}  // namespace game
