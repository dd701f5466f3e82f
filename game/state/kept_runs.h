#pragma once

#include <filesystem>
#include <string>

namespace game {

/// Where the best run of level `level` ("S-L") is kept: "<data folder>/Ghosts/<S-L>.json".
std::filesystem::path KeptRunFile(const std::string& level);

/// The name "S-L" of level `level` (from 0) of stage `stage` (from 0).
std::string LevelName(int stage, int level);

/// True when a best run of `level` is kept.
bool HasKeptRun(const std::string& level);

}  // namespace game
