#include "engine/prefs/preference_store.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/write_queue.h"
#include "engine/prefs/damaged_store_file.h"
#include "engine/prefs/pending_changes.h"

namespace engine {
namespace {

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

/// Another process holds the file, or the disk is full or failing: worth another try later.
bool IsPassing(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_FULL ||
           primary == SQLITE_IOERR;
}

}  // namespace

std::filesystem::path PreferenceStore::PathIn(const std::filesystem::path& folder) {
    return folder / std::string(fileName);
}

PreferenceStore::PreferenceStore() = default;

PreferenceStore::~PreferenceStore() {
    Close();
}

void PreferenceStore::Close() {
    // Writes on their way to the disk finish first: what the store leaves is every value written.
    WriteQueue::Shared().Drain();
    std::lock_guard lock(mutex);
    if (open && !notKept && !Flush(closeTimeout) && !KeepPendingChanges()) {
        Log::Error("Preferences: " + std::to_string(waitingKeys.size() + (waitingDeleteAll ? 1 : 0)) +
                   " change(s) could not be written before closing and are lost");
    }
    database.Close();
    pendingFile.clear();
    pendingOnDisk = false;
    values.clear();
    waitingKeys.clear();
    waitingDeleteAll = false;
    waitingLogged = false;
    open = false;
    notKept = false;
}

bool PreferenceStore::IsOpen() const {
    std::lock_guard lock(mutex);
    return open;
}

PreferenceStore::Keeping PreferenceStore::State() const {
    std::lock_guard lock(mutex);
    if (!open) return Keeping::Closed;
    if (notKept) return Keeping::NotKept;
    if (waitingDeleteAll || !waitingKeys.empty()) return Keeping::Waiting;
    return Keeping::Kept;
}

bool PreferenceStore::Open(const std::filesystem::path& requested) {
    // Close locks the same mutex, which is not recursive, so it must finish before the lock below
    // is taken.
    Close();
    std::lock_guard lock(mutex);
    path = requested;
    // Set before the file is tried: even when Open returns false, the store accepts values and
    // serves them from memory.
    open = true;
    if (requested.native() == inMemory) {
        if (database.Open(std::string(inMemory), openTimeout) == PreferenceDatabase::OpenResult::Opened)
            return true;
        MarkNotKept("no store in memory");
        return false;
    }
    return OpenFile(std::filesystem::absolute(requested));
}

bool PreferenceStore::OpenFile(const std::filesystem::path& file) {
    // An absolute path also keeps SQLite from reading a name such as "file:..." as a URI.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    bool usable = !PlainlyNotADatabase(file) || MoveDamagedFileAside(file);
    if (usable) {
        auto result = database.Open(file.string(), openTimeout);
        if (result == PreferenceDatabase::OpenResult::NotADatabase && MoveDamagedFileAside(file))
            result = database.Open(file.string(), openTimeout);
        usable = result == PreferenceDatabase::OpenResult::Opened && database.ReadAll(values);
    }
    pendingFile = PendingChangesPath(file);
    if (usable && !database.IsReadOnly()) {
        database.SetBusyTimeout(writeTimeout);
        ApplyPendingChanges(true);
        return true;
    }
    // Not writable: run on with what can be read of it, and never write to it in this run, as the
    // values of this run may have started from nothing.
    if (!usable) {
        Log::Error("Preferences: could not open " + Quoted(file.string()));
        if (database.OpenReadOnly(file.string(), openTimeout) && database.ReadAll(values))
            Log::Info("Preferences: read " + std::to_string(values.size()) + " value(s) from the store");
    }
    database.Close();
    MarkNotKept(Quoted(file.string()) + (usable ? " is read-only" : " cannot be written"));
    ApplyPendingChanges(false);
    return false;
}

void PreferenceStore::ApplyPendingChanges(bool writable) {
    PendingChanges pending;
    std::string error;
    switch (ReadPendingChanges(pendingFile, pending, error)) {
        case PendingRead::None:
            return;
        case PendingRead::Damaged:
            // Half a file (a crash while it was written) cannot be told from a whole one's values.
            Log::Warning("Preferences: " + error + "; its changes are not applied");
            if (writable) {
                std::filesystem::path aside = pendingFile;
                aside += ".damaged";
                std::error_code ec;
                std::filesystem::rename(pendingFile, aside, ec);
            }
            return;
        case PendingRead::Read:
            break;
    }
    // The changes are newer than what the database holds: they take effect now, and go to the
    // database with the next write. The file stays until they are there.
    if (pending.deleteAll) values.clear();
    for (auto& [key, value] : pending.keys) {
        if (value)
            values[key] = std::move(*value);
        else
            values.erase(key);
    }
    Log::Info("Preferences: applied " + std::to_string(pending.size()) +
              " change(s) the last run could not write before it closed");
    if (!writable) return;  // shown in this run; the file keeps them for a start that can write
    pendingOnDisk = true;
    waitingDeleteAll = pending.deleteAll;
    for (const auto& entry : pending.keys) waitingKeys.insert(entry.first);
    Flush(writeTimeout);
}

bool PreferenceStore::KeepPendingChanges() {
    if (pendingFile.empty()) return false;
    PendingChanges pending;
    pending.deleteAll = waitingDeleteAll;
    for (const std::string& key : waitingKeys) {
        const auto found = values.find(key);
        pending.keys[key] =
            found == values.end() ? std::nullopt : std::optional<PreferenceValue>(found->second);
    }
    std::string error;
    if (!WritePendingChanges(pendingFile, pending, error)) {
        Log::Error("Preferences: cannot keep the changes that wait: " + error);
        return false;
    }
    Log::Warning("Preferences: " + std::to_string(pending.size()) +
                 " change(s) could not be written before closing; kept in " + Quoted(pendingFile.string()) +
                 " for the next start");
    return true;
}

void PreferenceStore::WrittenThrough() {
    if (waitingLogged) Log::Info("Preferences: the values that waited are written");
    waitingLogged = false;
    // What an earlier run left for this one is in the database now.
    if (!pendingOnDisk) return;
    std::error_code ec;
    std::filesystem::remove(pendingFile, ec);
    pendingOnDisk = false;
}

void PreferenceStore::SetWriteTimeout(std::chrono::milliseconds timeout) {
    writeTimeout = timeout;
    // An open store's writes, the worker's among them, wait this long from now on.
    std::lock_guard writing(databaseMutex);
    if (database.IsOpen()) database.SetBusyTimeout(timeout);
}

// Lasts until Close. The waiting changes are dropped because nothing will write them, but `values`
// keeps their effect for reads.
void PreferenceStore::MarkNotKept(const std::string& why) {
    if (notKept) return;
    notKept = true;
    waitingKeys.clear();
    waitingDeleteAll = false;
    Log::Error("Preferences: " + why + "; progress will not be kept");
}

bool PreferenceStore::Flush(std::chrono::milliseconds timeout) {
    if (waitingKeys.empty() && !waitingDeleteAll) return true;
    if (notKept || !database.IsOpen()) return false;
    int rc = SQLITE_OK;
    std::string error;
    {
        std::lock_guard writing(databaseMutex);
        database.SetBusyTimeout(timeout);
        rc = database.Write(waitingDeleteAll, waitingKeys, values);
        database.SetBusyTimeout(writeTimeout);
        if (rc != SQLITE_OK) error = database.LastError();
    }
    if (rc == SQLITE_OK) {
        waitingKeys.clear();
        waitingDeleteAll = false;
        WrittenThrough();
        return true;
    }
    NoteFailure(rc, error);
    return false;
}

void PreferenceStore::NoteFailure(int rc, const std::string& error) {
    if (IsPassing(rc)) {
        // Said once while the store stays busy, not at every retry.
        if (!waitingLogged)
            Log::Warning("Preferences: writing failed (" + error +
                         "); the values wait in memory for another try");
        waitingLogged = true;
    } else {
        MarkNotKept("writing failed (" + error + ")");
    }
}

bool PreferenceStore::WriteWaiting() {
    if (!WriteQueue::Shared().Background()) return Flush(writeTimeout);
    // The frame goes on at once: the worker writes whatever waits when its turn comes, so
    // changes made before then go in the same transaction.
    WriteQueue::Shared().Post("preferences " + path.string(), [this]() -> WriteQueue::Completion {
        WriteInBackground();
        return {};
    });
    return true;
}

bool PreferenceStore::JoinsAWrite() const {
    // In the background the change goes with the write already queued, unless the changes wait
    // for a held database.
    return WriteQueue::Shared().Background() && !waitingLogged;
}

void PreferenceStore::WriteInBackground() {
    std::unique_lock lock(mutex);
    if (!open || notKept || (waitingKeys.empty() && !waitingDeleteAll)) return;
    // The batch is taken out of the waiting changes with the values as they are now; the frame
    // thread reads and writes the values in memory while the database write goes on.
    const bool deleteAll = waitingDeleteAll;
    std::set<std::string, std::less<>> keys;
    keys.swap(waitingKeys);
    waitingDeleteAll = false;
    PreferenceValues batch;
    for (const std::string& key : keys)
        if (auto found = values.find(key); found != values.end()) batch.emplace(key, found->second);
    lock.unlock();
    int rc = SQLITE_OK;
    std::string error;
    {
        std::lock_guard writing(databaseMutex);
        rc = database.IsOpen() ? database.Write(deleteAll, keys, batch) : SQLITE_MISUSE;
        if (rc != SQLITE_OK) error = database.IsOpen() ? database.LastError() : "the store is closed";
    }
    lock.lock();
    if (rc == SQLITE_OK) {
        WrittenThrough();
        return;
    }
    // Nothing of the batch was kept: it waits again with what changed since, and the next write
    // takes the values as they are then, so no older value ever follows a newer one.
    waitingDeleteAll = waitingDeleteAll || deleteAll;
    waitingKeys.insert(keys.begin(), keys.end());
    NoteFailure(rc, error);
}

void PreferenceStore::RetryWaitingWrites() {
    std::lock_guard lock(mutex);
    if (!open || (waitingKeys.empty() && !waitingDeleteAll)) return;
    WriteWaiting();
}

bool PreferenceStore::Change(std::string_view key, PreferenceValue* value) {
    if (!open) return false;
    if (value) {
        auto found = values.find(key);
        if (found == values.end()) found = values.emplace(std::string(key), PreferenceValue{}).first;
        found->second = std::move(*value);
    } else if (auto found = values.find(key); found != values.end()) {
        values.erase(found);
    }
    if (notKept) return false;
    // While values wait, a write only joins them: the next retry takes them all, and no frame
    // waits on a held database more than once.
    const bool alreadyWaiting = waitingDeleteAll || !waitingKeys.empty();
    waitingKeys.emplace(key);
    return alreadyWaiting ? JoinsAWrite() : WriteWaiting();
}

int PreferenceStore::GetInt(std::string_view key) const {
    std::lock_guard lock(mutex);
    const auto found = values.find(key);
    const auto* value = found == values.end() ? nullptr : std::get_if<std::int64_t>(&found->second);
    // A stored integer may be wider than int: with a 32-bit int, 3000000000 reads as 0 instead of
    // wrapping round.
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(*value);
}

float PreferenceStore::GetFloat(std::string_view key) const {
    std::lock_guard lock(mutex);
    const auto found = values.find(key);
    // Types are not converted: a key written by SetInt reads as 0.0f here.
    const auto* value = found == values.end() ? nullptr : std::get_if<double>(&found->second);
    return value ? static_cast<float>(*value) : 0.0f;
}

std::string PreferenceStore::GetString(std::string_view key) const {
    std::lock_guard lock(mutex);
    const auto found = values.find(key);
    const auto* value = found == values.end() ? nullptr : std::get_if<std::string>(&found->second);
    return value ? *value : std::string();
}

bool PreferenceStore::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex);
    // Also true for a NULL or blob from the file, for which the getters return their defaults.
    return values.find(key) != values.end();
}

bool PreferenceStore::SetInt(std::string_view key, int value) {
    std::lock_guard lock(mutex);
    PreferenceValue v = std::int64_t{value};
    return Change(key, &v);
}

bool PreferenceStore::SetFloat(std::string_view key, float value) {
    std::lock_guard lock(mutex);
    if (!open) return false;
    if (std::isnan(value)) {
        // SQLite would keep NaN as NULL, a value that is there but reads as nothing.
        Log::Warning("Preferences: refused to write NaN to " + Quoted(key));
        return false;
    }
    // Every float fits a double exactly, so GetFloat gets the same value back.
    PreferenceValue v = static_cast<double>(value);
    return Change(key, &v);
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex);
    PreferenceValue v = std::string(value);
    return Change(key, &v);
}

bool PreferenceStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex);
    return Change(key, nullptr);
}

bool PreferenceStore::DeleteAll() {
    std::lock_guard lock(mutex);
    if (!open) return false;
    values.clear();
    if (notKept) return false;
    const bool alreadyWaiting = waitingDeleteAll || !waitingKeys.empty();
    waitingKeys.clear();
    waitingDeleteAll = true;
    return alreadyWaiting ? JoinsAWrite() : WriteWaiting();
}

}  // namespace engine
