#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace game {

/// What reading the save file found.
enum class SaveFileRead {
    Missing,       ///< nothing at the path
    Read,          ///< a regular file, read whole
    Unreadable,    ///< something that is not a save: a folder, a pipe, a device, too large, a read error
    NotPermitted,  ///< a file the game may not open: it is no damage and must be left alone
};

/// The bytes of the save file and what was found, with the reason when it was not read.
struct SaveFileBytes {
    SaveFileRead outcome = SaveFileRead::Missing;
    std::vector<std::uint8_t> bytes;
    std::string problem;
};

/// No save file is larger than this: a few hundred bytes per stage, with a wide margin.
inline constexpr std::size_t maxSaveFileBytes = 64 * 1024;

/// Reads `file` if it is a regular file of at most `maxBytes`; never blocks on a pipe or device,
/// never reads more than `maxBytes` + 1 bytes.
SaveFileBytes ReadSaveFile(const std::filesystem::path& file, std::size_t maxBytes = maxSaveFileBytes);

/// Writes `bytes` to a new temporary file beside `file` (a unique name, created exclusively, never
/// through a link), flushes it and renames it over `file`, so a crash or a second copy of the game
/// saving at the same time leaves the old file or a new one, never a mix or an empty file.
bool WriteSaveFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes,
                   std::string& error);

/// The same through the temporary file `temp`, which must not exist yet: `nameTaken` tells that
/// something (a file, a link) was already there, and nothing was written.
bool WriteSaveFileVia(const std::filesystem::path& file, const std::filesystem::path& temp,
                      const std::vector<std::uint8_t>& bytes, std::string& error, bool& nameTaken);

/// The name every temporary file of `file` starts with.
std::string SaveTempPrefix(const std::filesystem::path& file);

/// Removes the temporary files that a save killed half-way left beside `file`; a temporary file that
/// a running copy of the game is still writing is locked and kept. Returns how many were removed.
int RemoveStaleSaveTemps(const std::filesystem::path& file);

}  // namespace game
