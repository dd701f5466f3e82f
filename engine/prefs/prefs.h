#pragma once

#include <string>
#include <string_view>

#include "engine/prefs/preference_store.h"

namespace engine {

/// The process-wide preference API the game calls (`Prefs::GetInt("TotalCoins")`), forwarding to the
/// one store bound at start-up. While nothing is bound, reads give 0, 0.0f or "" and writes are dropped
/// with a single warning.
class Prefs {
  public:
    Prefs() = delete;

    /// Makes `store` the store behind every call (nullptr unbinds); the caller keeps it alive while bound.
    static void Bind(PreferenceStore* store);
    /// The bound store, or nullptr.
    static PreferenceStore* Bound();

    /// The int at `key`, or 0.
    static int GetInt(std::string_view key);
    /// The float at `key`, or 0.0f.
    static float GetFloat(std::string_view key);
    /// The string at `key`, or "".
    static std::string GetString(std::string_view key);
    /// True if `key` holds a value.
    static bool HasKey(std::string_view key);
    /// Stores an int at `key`; it is on disk when the call returns.
    static void SetInt(std::string_view key, int value);
    /// Stores a float at `key`; it is on disk when the call returns.
    static void SetFloat(std::string_view key, float value);
    /// Stores a string at `key`; it is on disk when the call returns.
    static void SetString(std::string_view key, std::string_view value);
    /// Removes `key`.
    static void DeleteKey(std::string_view key);
    /// Removes every key.
    static void DeleteAll();
    /// False when the values written in this run will not outlive it (no store bound, or the bound
    /// store cannot write its file); the menus say so on screen.
    static bool KeepsProgress();
    /// Tries again to write values that wait for a busy database; at most a few milliseconds.
    static void RetryWaitingWrites();
};

}  // namespace engine
