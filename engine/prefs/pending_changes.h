#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/prefs/preference_database.h"

namespace engine {

/// Changes the preference store could not write before it closed (another program held the
/// database past the wait at quitting). They are kept in a small file beside the store and
/// applied at the next start, so a short lock at quitting loses nothing.
struct PendingChanges {
    /// Every key was removed before the changes below.
    bool deleteAll = false;
    /// Each changed key with its new value; no value: the key was removed.
    std::map<std::string, std::optional<PreferenceValue>, std::less<>> keys;

    bool empty() const { return !deleteAll && keys.empty(); }
    /// How many changes: the keys, and the removal of every key.
    std::size_t size() const { return keys.size() + (deleteAll ? 1 : 0); }
};

/// The file beside the store at `store` that keeps its pending changes ("<store>.pending").
std::filesystem::path PendingChangesPath(const std::filesystem::path& store);

/// Writes `changes` to `file` whole or not at all (a new file, synced, renamed over the old one);
/// false with `error` when it cannot.
bool WritePendingChanges(const std::filesystem::path& file, const PendingChanges& changes,
                         std::string& error);

/// What reading the pending changes found.
enum class PendingRead { None, Read, Damaged };
/// Reads `file` into `out`: None when there is no file, Damaged (with `error`) when it is not
/// a whole file of pending changes.
PendingRead ReadPendingChanges(const std::filesystem::path& file, PendingChanges& out, std::string& error);

}  // namespace engine
