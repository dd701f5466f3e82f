#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// One stored preference: an int, a float (as SQLite's double), a string, or a value of another
/// SQLite type that reads as every type's default.
using PreferenceValue = std::variant<std::monostate, std::int64_t, double, std::string>;
/// Every preference by key.
using PreferenceValues = std::map<std::string, PreferenceValue, std::less<>>;

/// The SQLite file behind the preference store: opens and checks it, reads every value, and writes
/// batches of changes, each in one durable transaction. Knows nothing of keeping values in memory.
class PreferenceDatabase {
  public:
    /// What Open found.
    enum class OpenResult { Opened, NotADatabase, Failed };

    PreferenceDatabase();
    ~PreferenceDatabase();
    PreferenceDatabase(const PreferenceDatabase&) = delete;
    PreferenceDatabase& operator=(const PreferenceDatabase&) = delete;

    /// Opens (creating) `file` for reading and writing, checks that it is this game's store and sets
    /// it up (write-ahead log, full sync, the table). `timeout` bounds each wait for another process.
    OpenResult Open(const std::string& file, std::chrono::milliseconds timeout);
    /// Opens `file` for reading only, never creating or changing it; true if its values can be read.
    bool OpenReadOnly(const std::string& file, std::chrono::milliseconds timeout);
    /// Closes the file.
    void Close();
    /// True while a file is open.
    bool IsOpen() const { return db != nullptr; }
    /// True if the open file cannot be written (a read-only file or folder, or OpenReadOnly).
    bool IsReadOnly() const;
    /// How long later calls wait for another process holding the file.
    void SetBusyTimeout(std::chrono::milliseconds timeout);

    /// Reads every value into `out`; false (and logs why) if they cannot be read.
    bool ReadAll(PreferenceValues& out);
    /// Writes one batch in one transaction: every key first when `deleteAll`, then each key of `keys`
    /// as it is in `values` (removed if absent there). Returns SQLite's result code (SQLITE_OK once
    /// it is on disk); nothing of the batch is kept when it fails.
    int Write(bool deleteAll, const std::set<std::string, std::less<>>& keys, const PreferenceValues& values);
    /// SQLite's message for the last failure.
    std::string LastError() const;

  private:
    struct DbCloser {
        void operator()(sqlite3* handle) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    static bool Prepare(sqlite3* handle, const char* sql, Statement& into);
    int Step(sqlite3_stmt* statement);
    int Exec(const char* sql);

    std::unique_ptr<sqlite3, DbCloser> db;
    Statement upsertStatement;
    Statement deleteStatement;
    Statement deleteAllStatement;
};

}  // namespace engine
