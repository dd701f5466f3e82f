/*
 * Maps level names to JSON files whose presence alone marks a kept run.
 */
#include "game/state/kept_runs.h"

#include <system_error>

#include "engine/device/device.h"

namespace game {

std::filesystem::path KeptRunFile(const std::string& level) {
    return engine::Device::PersistentDataPath() / "Ghosts" / (level + ".json");
}

std::string LevelName(int stage, int level) {
    // Stage 0, level 4 gives "1-5".
    return std::to_string(stage + 1) + "-" + std::to_string(level + 1);
}

bool HasKeptRun(const std::string& level) {
    std::error_code ec;
    // With ec, a failed lookup gives false instead of throwing.
    return std::filesystem::is_regular_file(KeptRunFile(level), ec);
}

}  // namespace game
