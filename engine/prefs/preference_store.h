#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "engine/prefs/preference_database.h"

namespace engine {

/// The game's preference store: ints, floats and strings by key in one SQLite database, with every
/// value also held in memory. Reads come from memory and never wait. A write takes effect at once
/// for every later read and is its own transaction, synced to disk (so it survives a crash or a
/// power cut) before the call returns. When another process holds the database, a write waits a
/// few milliseconds at most and is then kept for a later try, never lost while the game runs. When
/// the database cannot be opened or written at all, the game runs on with the values in memory and
/// the store says that progress will not be kept. While the shared write queue runs in the
/// background (a game in a window), a write returns at once and the queue's worker makes it
/// durable; closing the store waits for it. What still cannot be written when the store closes
/// (another program held it past the wait at quitting) is kept in a small file beside it and
/// applied at the next start. A missing key, or a key holding another type,
/// reads as 0, 0.0f or "". A file that is not a readable database is moved aside, never deleted.
class PreferenceStore {
  public:
    /// Name of the database file in the persistent data folder.
    static constexpr std::string_view fileName = "preferences.db";
    /// Path argument that opens a store kept in memory only (tests, throwaway runs).
    static constexpr std::string_view inMemory = ":memory:";

    /// Whether the values written reach the disk.
    enum class Keeping {
        Closed,   ///< never opened, or closed: reads give defaults, writes are dropped
        Kept,     ///< every value written is on disk
        Waiting,  ///< some values wait in memory: for the database to be free again, or for the
                  ///< background write that will take them
        NotKept,  ///< the database cannot be written in this run: values live in memory only
    };

    /// The store's file in `folder` (the persistent data folder).
    static std::filesystem::path PathIn(const std::filesystem::path& folder);

    PreferenceStore();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// How long Open waits for another process holding the database (start-up, not a frame).
    void SetBusyTimeout(std::chrono::milliseconds timeout) { openTimeout = timeout; }
    /// How long a write waits for another process before its value is kept for a later try.
    void SetWriteTimeout(std::chrono::milliseconds timeout);
    /// How long Close waits for another process holding the database before it keeps what waits
    /// in the file of pending changes instead (a quit; 2 s unless set).
    void SetCloseTimeout(std::chrono::milliseconds timeout) { closeTimeout = timeout; }
    /// Opens (or creates) the store at `path`, or in memory for `inMemory`; closes any store open
    /// before. A file that is not a readable database is renamed "<name>.corrupt-<n>" and a new store
    /// is started. Returns false (and logs why) if the file cannot be opened for writing: the store
    /// then runs in memory, with the file's values if they could be read, and keeps nothing.
    bool Open(const std::filesystem::path& path);
    /// Writes what waits (waiting up to the close timeout; what still cannot be written goes to the
    /// file of pending changes beside the store, for the next Open), then closes; later reads give
    /// defaults.
    void Close();
    /// True while the store holds values (also when they are not kept).
    bool IsOpen() const;
    /// The path given to the last Open.
    const std::filesystem::path& Path() const { return path; }
    /// Whether the values written reach the disk.
    Keeping State() const;
    /// False when progress of this run will not outlive it (closed, or the database cannot be written).
    bool KeepsProgress() const {
        const Keeping state = State();
        return state == Keeping::Kept || state == Keeping::Waiting;
    }
    /// Tries once more to write the values that wait; costs at most one write timeout. The frame
    /// loop calls it now and then; every write tries too.
    void RetryWaitingWrites();

    /// The int at `key`, or 0 when missing or not an int.
    int GetInt(std::string_view key) const;
    /// The float at `key`, or 0.0f when missing or not a float.
    float GetFloat(std::string_view key) const;
    /// The string at `key`, or "" when missing or not a string.
    std::string GetString(std::string_view key) const;
    /// True if `key` holds a value of any type.
    bool HasKey(std::string_view key) const;

    /// Stores an int at `key`, replacing any value; true once it is on disk (in the background: once
    /// it is on its way there).
    bool SetInt(std::string_view key, int value);
    /// Stores a float at `key`, replacing any value; true once it is on disk. NaN is refused.
    bool SetFloat(std::string_view key, float value);
    /// Stores a string at `key`, replacing any value; true once it is on disk.
    bool SetString(std::string_view key, std::string_view value);
    /// Removes `key`; true once that is on disk (also when it was not there).
    bool DeleteKey(std::string_view key);
    /// Removes every key; true once that is on disk.
    bool DeleteAll();

  private:
    bool OpenFile(const std::filesystem::path& file);
    bool Change(std::string_view key, PreferenceValue* value);
    bool Flush(std::chrono::milliseconds timeout);
    bool WriteWaiting();
    bool JoinsAWrite() const;
    void WriteInBackground();
    void NoteFailure(int rc, const std::string& error);
    void MarkNotKept(const std::string& why);
    void ApplyPendingChanges(bool writable);
    bool KeepPendingChanges();
    void WrittenThrough();

    std::chrono::milliseconds openTimeout{1000};
    std::chrono::milliseconds writeTimeout{4};
    std::chrono::milliseconds closeTimeout{2000};
    std::filesystem::path path;
    mutable std::mutex mutex;
    // Held while the database writes; taken after `mutex` when both are held, so that a write on
    // the storage worker never keeps the frame thread from reading values.
    std::mutex databaseMutex;
    PreferenceDatabase database;
    PreferenceValues values;
    bool open = false;
    bool notKept = false;
    // Changes not on disk yet: every key first when `waitingDeleteAll`, then these keys as they are
    // in `values` (removed if absent).
    bool waitingDeleteAll = false;
    std::set<std::string, std::less<>> waitingKeys;
    // The failure that made them wait was logged.
    bool waitingLogged = false;
    // The file of changes an earlier run could not write (beside the store), and whether it is
    // there with changes not yet in the database.
    std::filesystem::path pendingFile;
    bool pendingOnDisk = false;
};

}  // namespace engine
