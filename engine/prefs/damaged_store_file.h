#pragma once

#include <filesystem>

namespace engine {

/// True if `file` exists and plainly cannot be a database: a directory, or a non-empty file that is
/// too short or lacks the SQLite header. An empty file is a new database and does not count.
bool PlainlyNotADatabase(const std::filesystem::path& file);

/// Renames a damaged store `file` (and its "-wal" and "-shm" companions) to "<file>.corrupt-<n>" with
/// the first free n, logging where it went; never deletes anything. False if it could not be moved.
bool MoveDamagedFileAside(const std::filesystem::path& file);

}  // namespace engine
