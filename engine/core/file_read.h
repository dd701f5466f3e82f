#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

/// The most any content or input file may hold: far more than the game's largest, far less than
/// memory (a device or a runaway file is refused, never read whole).
inline constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

/// Reads `file` whole into `out`, at most `maxBytes`; false with `error` ("<file>: why") when it
/// cannot be opened, is a folder, or holds more (reading stops there: a device such as /dev/zero
/// is never read to its end).
bool ReadFileCapped(const std::filesystem::path& file, std::string& out, std::string& error,
                    std::size_t maxBytes = kMaxFileBytes);

}  // namespace engine
