/*
 * Runs SQLite for the preferences: Open checks a file before changing it, ReadAll copies its table
 * into a map, and Write turns changed keys into upserts and deletes. One connection is shared by
 * all of this, along with three prepared statements that Open leaves for Write, which runs them
 * through Step. A connection from OpenReadOnly has no such statements, so Write refuses it.
 * Nothing here takes a lock, so callers must make their calls one at a time.
 */
#include "engine/prefs/preference_database.h"

#include <sqlite3.h>

#include "engine/core/log.h"

namespace engine {
namespace {

// The value column has no declared type, so SQLite keeps the type that was bound: 1, 1.0 and "1"
// stay different. ReadAll depends on this to rebuild the right variant.
constexpr const char* schemaSql =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value) WITHOUT ROWID";
constexpr const char* selectAllSql = "SELECT key, value FROM prefs";
// The conflict clause needs a unique key column. Against a table without one this statement does
// not even prepare, which Open uses as a test of the table's shape.
constexpr const char* upsertSql =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* deleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* deleteAllSql = "DELETE FROM prefs";
// A commit is on disk when it returns, also through a power cut: the log is synced at every commit.
constexpr const char* journalSql = "PRAGMA journal_mode=WAL";
// Unlike WAL mode, this setting is not stored in the file, so each open for writing must set it
// again.
constexpr const char* syncSql = "PRAGMA synchronous=FULL";

// Extended result codes keep the primary code in their low byte: 267 & 0xff is 11, SQLITE_CORRUPT.
bool IsCorruptionCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

/// Binds `text` as TEXT (an empty view binds "", never NULL).
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // An empty view may hold a null pointer, which SQLite would bind as NULL. SQLITE_TRANSIENT
    // makes SQLite copy the text, so the view need not outlive this call.
    sqlite3_bind_text(statement, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

// The text is fetched before its length because fetching may convert the value and change its byte
// count. Using the length keeps zero bytes inside the string.
std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

}  // namespace

void PreferenceDatabase::DbCloser::operator()(sqlite3* handle) const {
    sqlite3_close_v2(handle);
}

void PreferenceDatabase::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

PreferenceDatabase::PreferenceDatabase() = default;

PreferenceDatabase::~PreferenceDatabase() {
    Close();
}

// Statements belong to the connection, so they are finalized before it closes. With nothing open
// this does nothing, so Open and the destructor can call it at any time.
void PreferenceDatabase::Close() {
    upsertStatement.reset();
    deleteStatement.reset();
    deleteAllStatement.reset();
    db.reset();
}

// Leaves `into` as it was on failure. The persistent flag tells SQLite that the statement will be
// kept and reused.
bool PreferenceDatabase::Prepare(sqlite3* handle, const char* sql, Statement& into) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
        Log::Error("Preferences: " + std::string(sqlite3_errmsg(handle)) + " (" + sql + ")");
        return false;
    }
    into.reset(raw);
    return true;
}

void PreferenceDatabase::SetBusyTimeout(std::chrono::milliseconds timeout) {
    if (db) sqlite3_busy_timeout(db.get(), static_cast<int>(timeout.count()));
}

bool PreferenceDatabase::IsReadOnly() const {
    // SQLite answers 1 for read-only, 0 for writable and -1 for an unknown database name, hence
    // the exact comparison.
    return db && sqlite3_db_readonly(db.get(), "main") == 1;
}

std::string PreferenceDatabase::LastError() const {
    return db ? sqlite3_errmsg(db.get()) : "no database";
}

int PreferenceDatabase::Exec(const char* sql) {
    return sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr);
}

// Works from harmless to changing steps: connect, check the content, check the table's shape, and
// only then set up the log and table. Every failure closes the connection. NotADatabase lets the
// caller move the file aside, while Failed leaves it in place.
PreferenceDatabase::OpenResult PreferenceDatabase::Open(const std::string& file,
                                                        std::chrono::milliseconds timeout) {
    Close();
    sqlite3* raw = nullptr;
    const int openRc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands out a connection even when opening fails. Taking it before the check
    // lets the error text be read and the handle be released.
    db.reset(raw);
    if (openRc != SQLITE_OK) {
        Log::Error("Preferences: " + std::string(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(openRc)));
        Close();
        return IsCorruptionCode(openRc) ? OpenResult::NotADatabase : OpenResult::Failed;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    SetBusyTimeout(timeout);

    // Runs one statement to its end; the first row's first column lands in `firstValue`.
    int failedRc = SQLITE_OK;
    // A healthy quick_check goes from SQLITE_OK through SQLITE_ROW, which yields "ok", to
    // SQLITE_DONE and true. Any other code ends the loop and is kept in `failedRc` for `failed` to
    // classify.
    auto run = [&](const char* sql, std::string* firstValue = nullptr) {
        sqlite3_stmt* rawStatement = nullptr;
        int rc = sqlite3_prepare_v2(db.get(), sql, -1, &rawStatement, nullptr);
        Statement statement(rawStatement);
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(statement.get());
            if (rc == SQLITE_ROW && firstValue && firstValue->empty())
                *firstValue = ColumnText(statement.get(), 0);
        }
        if (rc == SQLITE_DONE) return true;
        failedRc = rc;
        Log::Error("Preferences: " + std::string(sqlite3_errmsg(db.get())) + " (" + sql + ")");
        return false;
    };
    auto fail = [&](OpenResult result) {
        Close();
        return result;
    };
    auto failed = [&] {
        return fail(IsCorruptionCode(failedRc) ? OpenResult::NotADatabase : OpenResult::Failed);
    };
    auto prepareAll = [&] {
        return Prepare(db.get(), upsertSql, upsertStatement) &&
               Prepare(db.get(), deleteSql, deleteStatement) &&
               Prepare(db.get(), deleteAllSql, deleteAllStatement);
    };

    // Read-only checks first: a file that turns out not to be our store is moved aside unchanged.
    std::string integrity;
    std::string ourTable;
    if (!run("PRAGMA quick_check", &integrity) ||
        !run("SELECT name FROM sqlite_schema WHERE name = 'prefs'", &ourTable))
        return failed();
    // Damage can show up as an error code, handled above, or as ordinary rows describing the
    // problem, handled here.
    if (integrity != "ok") {
        Log::Error("Preferences: integrity check failed: " + integrity);
        return fail(OpenResult::NotADatabase);
    }
    if (!ourTable.empty() && !prepareAll())
        return fail(OpenResult::NotADatabase);  // a table of another shape

    std::string journalMode;
    if (IsReadOnly()) {
        // Nothing can be set up in a file that cannot be written; its values can still be read.
        if (ourTable.empty()) return fail(OpenResult::Failed);
        // A read-only file also counts as opened, so the caller must ask IsReadOnly before relying
        // on writes.
        return OpenResult::Opened;
    }
    if (!run(journalSql, &journalMode) || !run(syncSql) || !run(schemaSql)) return failed();
    if (journalMode != "wal" && journalMode != "memory")
        Log::Warning("Preferences: write-ahead log unavailable, journal mode is " + journalMode);
    // In a new file the statements could not be prepared until the table existed. For an existing
    // table they are already there.
    if (!upsertStatement && !prepareAll()) return fail(OpenResult::Failed);
    return OpenResult::Opened;
}

// Opening does not read the table yet, so a bad file may only be noticed by ReadAll.
bool PreferenceDatabase::OpenReadOnly(const std::string& file, std::chrono::milliseconds timeout) {
    Close();
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    db.reset(raw);
    if (rc != SQLITE_OK) {
        Close();
        return false;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    SetBusyTimeout(timeout);
    return true;
}

// On failure `out` is left empty, never partly filled.
bool PreferenceDatabase::ReadAll(PreferenceValues& out) {
    out.clear();
    if (!db) return false;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), selectAllSql, -1, &raw, nullptr) != SQLITE_OK) {
        Log::Error("Preferences: " + std::string(sqlite3_errmsg(db.get())) + " (" + selectAllSql + ")");
        return false;
    }
    Statement statement(raw);
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        PreferenceValue value;
        // The type must be asked before the value is fetched, since fetching may convert it. NULL
        // and blobs keep the empty variant, so the key exists but has no usable value.
        switch (sqlite3_column_type(statement.get(), 1)) {
            case SQLITE_INTEGER:
                value = std::int64_t{sqlite3_column_int64(statement.get(), 1)};
                break;
            case SQLITE_FLOAT:
                value = sqlite3_column_double(statement.get(), 1);
                break;
            case SQLITE_TEXT:
                value = ColumnText(statement.get(), 1);
                break;
            default:
                break;
        }
        out[ColumnText(statement.get(), 0)] = std::move(value);
    }
    if (rc == SQLITE_DONE) return true;
    Log::Error("Preferences: reading the values: " + std::string(sqlite3_errmsg(db.get())));
    out.clear();
    return false;
}

// The reset makes the statement ready for its next bindings, and clearing drops the copied text.
// SQLITE_DONE becomes SQLITE_OK so that Write can test all steps alike.
int PreferenceDatabase::Step(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int PreferenceDatabase::Write(bool deleteAll, const std::set<std::string, std::less<>>& keys,
                              const PreferenceValues& values) {
    if (!db || !upsertStatement) return SQLITE_READONLY;
    // One change commits by itself; several go in one transaction, all or nothing.
    const bool batch = (deleteAll ? 1u : 0u) + keys.size() > 1;
    // One key alone commits by itself; a delete-all plus one key counts 2 and needs a transaction.
    // IMMEDIATE takes the write lock at the start, so a busy database is met before any change.
    int rc = batch ? Exec("BEGIN IMMEDIATE") : SQLITE_OK;
    // This runs before the keys, because they hold changes made after the delete-all and must
    // survive it.
    if (rc == SQLITE_OK && deleteAll) rc = Step(deleteAllStatement.get());
    for (auto key = keys.begin(); rc == SQLITE_OK && key != keys.end(); ++key) {
        const auto found = values.find(*key);
        // A key missing from `values` was deleted. Deleting a row that does not exist also
        // succeeds.
        if (found == values.end()) {
            BindText(deleteStatement.get(), 1, *key);
            rc = Step(deleteStatement.get());
            continue;
        }
        sqlite3_stmt* upsert = upsertStatement.get();
        BindText(upsert, 1, *key);
        if (const auto* i = std::get_if<std::int64_t>(&found->second))
            sqlite3_bind_int64(upsert, 2, *i);
        else if (const auto* d = std::get_if<double>(&found->second))
            sqlite3_bind_double(upsert, 2, *d);
        else if (const auto* s = std::get_if<std::string>(&found->second))
            BindText(upsert, 2, *s);
        else
            sqlite3_bind_null(upsert, 2);
        rc = Step(upsert);
    }
    if (batch && rc == SQLITE_OK) rc = Exec("COMMIT");
    // Some errors make SQLite roll back by itself, and a failed BEGIN starts nothing; autocommit
    // is then on and a ROLLBACK would fail. `rc` keeps the first error.
    if (batch && rc != SQLITE_OK && !sqlite3_get_autocommit(db.get())) Exec("ROLLBACK");
    return rc;
}

}  // namespace engine
