#include "engine/prefs/preference_store.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <system_error>

#include "engine/core/log.h"
#include "engine/prefs/damaged_store_file.h"

namespace engine {
namespace {

constexpr const char* schemaSql =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value) WITHOUT ROWID";
constexpr const char* selectSql = "SELECT value FROM prefs WHERE key = ?1";
constexpr const char* upsertSql =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* deleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* deleteAllSql = "DELETE FROM prefs";

/// Leaves a statement ready for its next use however the caller leaves the scope.
struct ResetOnExit {
    sqlite3_stmt* statement;
    ~ResetOnExit() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

bool IsCorruptionCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

/// Binds `text` as TEXT (an empty view binds "", never NULL).
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

}  // namespace

bool PreferenceStore::Prepare(sqlite3* handle, const char* sql, Statement& into) {
    sqlite3_stmt* rawStatement = nullptr;
    if (sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, &rawStatement, nullptr) != SQLITE_OK) {
        Log::Error("Preferences: " + std::string(sqlite3_errmsg(handle)) + " (" + sql + ")");
        return false;
    }
    into.reset(rawStatement);
    return true;
}

void PreferenceStore::DbCloser::operator()(sqlite3* handle) const {
    sqlite3_close_v2(handle);
}

void PreferenceStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

std::filesystem::path PreferenceStore::PathIn(const std::filesystem::path& folder) {
    return folder / std::string(fileName);
}

PreferenceStore::PreferenceStore() = default;

PreferenceStore::~PreferenceStore() {
    Close();
}

void PreferenceStore::Close() {
    std::lock_guard lock(mutex);
    selectStatement.reset();
    upsertStatement.reset();
    deleteStatement.reset();
    deleteAllStatement.reset();
    db.reset();
}

bool PreferenceStore::Open(const std::filesystem::path& requested) {
    Close();
    std::lock_guard lock(mutex);
    const bool memory = requested.native() == inMemory;
    // An absolute path also keeps SQLite from reading a name such as "file:..." as a URI.
    const std::filesystem::path file = memory ? requested : std::filesystem::absolute(requested);

    if (!memory) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (PlainlyNotADatabase(file) && !MoveDamagedFileAside(file)) return false;
    }
    OpenResult result = TryOpen(file.string());
    if (result == OpenResult::NotADatabase && !memory) {
        if (!MoveDamagedFileAside(file)) return false;
        result = TryOpen(file.string());
    }
    if (result != OpenResult::Opened) {
        Log::Error("Preferences: could not open " + Quoted(file.string()));
        return false;
    }
    path = requested;
    return true;
}

PreferenceStore::OpenResult PreferenceStore::TryOpen(const std::string& file) {
    sqlite3* raw = nullptr;
    const int openRc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<sqlite3, DbCloser> handle(raw);
    if (openRc != SQLITE_OK) {
        Log::Error("Preferences: " + std::string(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(openRc)));
        return IsCorruptionCode(openRc) ? OpenResult::NotADatabase : OpenResult::Failed;
    }
    sqlite3_extended_result_codes(handle.get(), 1);
    sqlite3_busy_timeout(handle.get(), static_cast<int>(busyTimeout.count()));

    // Runs one statement to its end; the first row's first column lands in `firstValue`.
    int failedRc = SQLITE_OK;
    auto run = [&](const char* sql, std::string* firstValue = nullptr) {
        sqlite3_stmt* rawStatement = nullptr;
        int rc = sqlite3_prepare_v2(handle.get(), sql, -1, &rawStatement, nullptr);
        Statement statement(rawStatement);
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(statement.get());
            if (rc == SQLITE_ROW && firstValue && firstValue->empty()) {
                const auto* text = sqlite3_column_text(statement.get(), 0);
                *firstValue = text ? reinterpret_cast<const char*>(text) : "";
            }
        }
        if (rc == SQLITE_DONE) return true;
        failedRc = rc;
        Log::Error("Preferences: " + std::string(sqlite3_errmsg(handle.get())) + " (" + sql + ")");
        return false;
    };
    Statement select, upsert, remove, removeAll;
    auto prepareAll = [&] {
        return Prepare(handle.get(), selectSql, select) && Prepare(handle.get(), upsertSql, upsert) &&
               Prepare(handle.get(), deleteSql, remove) && Prepare(handle.get(), deleteAllSql, removeAll);
    };

    // Read-only checks first: a file that turns out not to be our store is moved aside unchanged.
    std::string integrity;
    std::string ourTable;
    if (!run("PRAGMA quick_check", &integrity) ||
        !run("SELECT name FROM sqlite_schema WHERE name = 'prefs'", &ourTable)) {
        return IsCorruptionCode(failedRc) ? OpenResult::NotADatabase : OpenResult::Failed;
    }
    if (integrity != "ok") {
        Log::Error("Preferences: integrity check failed: " + integrity);
        return OpenResult::NotADatabase;
    }
    if (!ourTable.empty() && !prepareAll()) return OpenResult::NotADatabase;  // a table of another shape
    select.reset();
    upsert.reset();
    remove.reset();
    removeAll.reset();

    std::string journalMode;
    if (!run("PRAGMA journal_mode=WAL", &journalMode) || !run("PRAGMA synchronous=NORMAL") ||
        !run(schemaSql)) {
        return IsCorruptionCode(failedRc) ? OpenResult::NotADatabase : OpenResult::Failed;
    }
    if (journalMode != "wal" && journalMode != "memory") {
        Log::Warning("Preferences: write-ahead log unavailable, journal mode is " + journalMode);
    }
    if (sqlite3_db_readonly(handle.get(), "main") == 1) {
        Log::Warning("Preferences: " + Quoted(file) + " is read-only; changes will not be kept");
    }
    if (!prepareAll()) return OpenResult::Failed;

    db = std::move(handle);
    selectStatement = std::move(select);
    upsertStatement = std::move(upsert);
    deleteStatement = std::move(remove);
    deleteAllStatement = std::move(removeAll);
    return OpenResult::Opened;
}

sqlite3_stmt* PreferenceStore::Lookup(std::string_view key) const {
    if (!db) return nullptr;
    sqlite3_stmt* statement = selectStatement.get();
    BindText(statement, 1, key);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) return statement;
    if (rc != SQLITE_DONE)
        Log::Error("Preferences: reading " + Quoted(key) + ": " + sqlite3_errmsg(db.get()));
    return nullptr;
}

int PreferenceStore::GetInt(std::string_view key) const {
    std::lock_guard lock(mutex);
    if (!db) return 0;
    ResetOnExit reset{selectStatement.get()};
    sqlite3_stmt* row = Lookup(key);
    if (!row || sqlite3_column_type(row, 0) != SQLITE_INTEGER) return 0;
    const sqlite3_int64 value = sqlite3_column_int64(row, 0);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(value);
}

float PreferenceStore::GetFloat(std::string_view key) const {
    std::lock_guard lock(mutex);
    if (!db) return 0.0f;
    ResetOnExit reset{selectStatement.get()};
    sqlite3_stmt* row = Lookup(key);
    if (!row || sqlite3_column_type(row, 0) != SQLITE_FLOAT) return 0.0f;
    return static_cast<float>(sqlite3_column_double(row, 0));
}

std::string PreferenceStore::GetString(std::string_view key) const {
    std::lock_guard lock(mutex);
    if (!db) return {};
    ResetOnExit reset{selectStatement.get()};
    sqlite3_stmt* row = Lookup(key);
    if (!row || sqlite3_column_type(row, 0) != SQLITE_TEXT) return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
}

bool PreferenceStore::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex);
    if (!db) return false;
    ResetOnExit reset{selectStatement.get()};
    return Lookup(key) != nullptr;
}

bool PreferenceStore::RunWrite(sqlite3_stmt* statement, std::string_view what, std::string_view key) {
    ResetOnExit reset{statement};
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return true;
    Log::Error("Preferences: " + std::string(what) + " " + Quoted(key) +
               " failed: " + sqlite3_errmsg(db.get()));
    return false;
}

bool PreferenceStore::SetInt(std::string_view key, int value) {
    std::lock_guard lock(mutex);
    if (!db) return false;
    BindText(upsertStatement.get(), 1, key);
    sqlite3_bind_int(upsertStatement.get(), 2, value);
    return RunWrite(upsertStatement.get(), "writing", key);
}

bool PreferenceStore::SetFloat(std::string_view key, float value) {
    std::lock_guard lock(mutex);
    if (!db) return false;
    if (std::isnan(value)) {
        // SQLite would keep NaN as NULL, a value that is there but reads as nothing.
        Log::Warning("Preferences: refused to write NaN to " + Quoted(key));
        return false;
    }
    BindText(upsertStatement.get(), 1, key);
    sqlite3_bind_double(upsertStatement.get(), 2, static_cast<double>(value));
    return RunWrite(upsertStatement.get(), "writing", key);
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex);
    if (!db) return false;
    BindText(upsertStatement.get(), 1, key);
    BindText(upsertStatement.get(), 2, value);
    return RunWrite(upsertStatement.get(), "writing", key);
}

bool PreferenceStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex);
    if (!db) return false;
    BindText(deleteStatement.get(), 1, key);
    return RunWrite(deleteStatement.get(), "deleting", key);
}

bool PreferenceStore::DeleteAll() {
    std::lock_guard lock(mutex);
    if (!db) return false;
    return RunWrite(deleteAllStatement.get(), "deleting", "every key");
}

}  // namespace engine
