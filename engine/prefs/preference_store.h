#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// The game's preference store: ints, floats and strings by key in one SQLite database.
/// Every write is its own transaction and has reached the database file when the call returns, so a
/// crash of the process right after it keeps the value. A missing key, or a key holding another type,
/// reads as 0, 0.0f or "". A file that is not a readable database is moved aside, never deleted.
class PreferenceStore {
  public:
    /// Name of the database file in the persistent data folder.
    static constexpr std::string_view fileName = "preferences.db";
    /// Path argument that opens a store kept in memory only (tests, throwaway runs).
    static constexpr std::string_view inMemory = ":memory:";

    /// The store's file in `folder` (the persistent data folder).
    static std::filesystem::path PathIn(const std::filesystem::path& folder);

    PreferenceStore();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// How long a call waits for another process holding the database before it fails; set before Open.
    void SetBusyTimeout(std::chrono::milliseconds timeout) { busyTimeout = timeout; }
    /// Opens (or creates) the store at `path`, or in memory for `inMemory`; closes any store open before.
    /// A file that is not a readable database is renamed "<name>.corrupt-<n>" and a new store is started.
    /// Returns false (and logs why) if no store could be opened; reads then give defaults, writes fail.
    bool Open(const std::filesystem::path& path);
    /// Closes the database; later reads give defaults and writes fail.
    void Close();
    /// True while a database is open.
    bool IsOpen() const { return db != nullptr; }
    /// The path given to the last successful Open.
    const std::filesystem::path& Path() const { return path; }

    /// The int at `key`, or 0 when missing or not an int.
    int GetInt(std::string_view key) const;
    /// The float at `key`, or 0.0f when missing or not a float.
    float GetFloat(std::string_view key) const;
    /// The string at `key`, or "" when missing or not a string.
    std::string GetString(std::string_view key) const;
    /// True if `key` holds a value of any type.
    bool HasKey(std::string_view key) const;

    /// Stores an int at `key`, replacing any value; true once committed.
    bool SetInt(std::string_view key, int value);
    /// Stores a float at `key`, replacing any value; true once committed. NaN is refused.
    bool SetFloat(std::string_view key, float value);
    /// Stores a string at `key`, replacing any value; true once committed.
    bool SetString(std::string_view key, std::string_view value);
    /// Removes `key`; true once committed (also when it was not there).
    bool DeleteKey(std::string_view key);
    /// Removes every key; true once committed.
    bool DeleteAll();

  private:
    struct DbCloser {
        void operator()(sqlite3* handle) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
    enum class OpenResult { Opened, NotADatabase, Failed };

    static bool Prepare(sqlite3* handle, const char* sql, Statement& into);
    OpenResult TryOpen(const std::string& file);
    sqlite3_stmt* Lookup(std::string_view key) const;
    bool RunWrite(sqlite3_stmt* statement, std::string_view what, std::string_view key);

    std::chrono::milliseconds busyTimeout{1000};
    std::filesystem::path path;
    mutable std::mutex mutex;
    // The connection is declared before its statements so that they are finalized first.
    std::unique_ptr<sqlite3, DbCloser> db;
    Statement selectStatement;
    Statement upsertStatement;
    Statement deleteStatement;
    Statement deleteAllStatement;
};

}  // namespace engine
