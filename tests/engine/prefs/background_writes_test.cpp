// The preference store writing through the storage worker, as in a window: a write returns at
// once and reads see it at once, the file gets the newest value of every key, a held database
// makes values wait (and a retry writes them, newest first), and closing waits for the writes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <future>
#include <optional>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/write_queue.h"
#include "engine/platform/platform.h"
#include "engine/prefs/preference_store.h"
#include "tests/support/held_database.h"
#include "tests/support/held_worker.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_for.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class BackgroundWritesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!platform::kWorkerThreads) GTEST_SKIP() << "no worker threads in this build";
        WriteQueue::Shared().SetBackground(true);
        ASSERT_TRUE(store.Open(file));
        Log::BeginCapture();
    }
    void TearDown() override {
        Log::EndCapture();
        other.Close();
        store.Close();
        WriteQueue::Shared().SetBackground(false);
    }
    /// The int at `key` as another process reads the file, or nothing.
    std::optional<long long> OnDisk(const char* key) const {
        sqlite3* reader = nullptr;
        std::optional<long long> found;
        if (sqlite3_open_v2(file.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* q = nullptr;
            if (sqlite3_prepare_v2(reader, "SELECT value FROM prefs WHERE key = ?", -1, &q, nullptr) ==
                SQLITE_OK) {
                sqlite3_bind_text(q, 1, key, -1, SQLITE_STATIC);
                if (sqlite3_step(q) == SQLITE_ROW) found = sqlite3_column_int64(q, 0);
            }
            sqlite3_finalize(q);
        }
        sqlite3_close(reader);
        return found;
    }
    /// Another process's connection to the store, running `sql`.
    void Hold(const char* sql) { ASSERT_TRUE(other.Hold(file, sql)); }
    void Release() { other.Release(); }

    TempFolder folder{"bramble-prefs-bg"};
    fs::path file = folder / "preferences.db";
    PreferenceStore store;
    HeldDatabase other;
};

TEST_F(BackgroundWritesTest, AWriteReturnsAtOnceAndTheFileGetsTheNewestValues) {
    {
        HeldWorker held;
        EXPECT_TRUE(store.SetInt("TotalCoins", 10));
        EXPECT_TRUE(store.SetInt("TotalCoins", 20));
        EXPECT_TRUE(store.SetInt("Stars", 3));
        EXPECT_TRUE(store.DeleteKey("Stars"));
        EXPECT_EQ(store.GetInt("TotalCoins"), 20);
        EXPECT_FALSE(store.HasKey("Stars"));
        EXPECT_FALSE(OnDisk("TotalCoins")) << "a write waited for the disk";
        EXPECT_TRUE(store.KeepsProgress());
    }
    WriteQueue::Shared().Drain();
    EXPECT_EQ(OnDisk("TotalCoins"), 20);
    EXPECT_FALSE(OnDisk("Stars"));
    EXPECT_EQ(store.State(), PreferenceStore::Keeping::Kept);
}

TEST_F(BackgroundWritesTest, ClosingWaitsForTheQueuedWrites) {
    WriteQueue::Shared().Post("held", []() -> WriteQueue::Completion {
        // Until the store's close has begun to wait: the write is still queued then.
        if (!WaitFor([] { return WriteQueue::Shared().Pending() >= 2; }))
            ADD_FAILURE() << "the store's close never queued behind the held job";
        return {};
    });
    store.SetInt("TotalCoins", 700);
    store.Close();
    EXPECT_EQ(OnDisk("TotalCoins"), 700);
}

TEST_F(BackgroundWritesTest, ValuesThatMetAHeldDatabaseWaitAndARetryWritesTheNewest) {
    ASSERT_TRUE(store.SetInt("TotalCoins", 1));
    WriteQueue::Shared().Drain();
    Hold("BEGIN IMMEDIATE");
    EXPECT_TRUE(store.SetInt("TotalCoins", 2));  // queued; the worker meets the lock
    WriteQueue::Shared().Drain();
    EXPECT_EQ(store.State(), PreferenceStore::Keeping::Waiting);
    EXPECT_TRUE(store.KeepsProgress());
    EXPECT_EQ(store.GetInt("TotalCoins"), 2);
    // Joins the values that wait: nothing is written until a retry.
    EXPECT_FALSE(store.SetInt("TotalCoins", 3));
    EXPECT_EQ(Log::Captured().size(), 1u) << "the wait is said once";
    Release();
    EXPECT_EQ(OnDisk("TotalCoins"), 1);
    store.RetryWaitingWrites();
    WriteQueue::Shared().Drain();
    EXPECT_EQ(store.State(), PreferenceStore::Keeping::Kept);
    EXPECT_EQ(OnDisk("TotalCoins"), 3);
    EXPECT_TRUE(Log::SawPart("the values that waited are written"));
}

TEST_F(BackgroundWritesTest, ReadsAndWritesDoNotWaitForADatabaseWriteUnderWay) {
    // The worker's write meets a held database and waits for it; meanwhile the frame thread reads
    // and writes the values in memory. Were the values locked through the database write, the
    // reads below would hang until the long write timeout.
    store.SetWriteTimeout(std::chrono::milliseconds(120000));
    ASSERT_TRUE(store.SetInt("TotalCoins", 1));
    WriteQueue::Shared().Drain();
    Hold("BEGIN IMMEDIATE");
    store.SetInt("TotalCoins", 5);
    // The worker has taken the change (nothing waits any more) and is writing it.
    ASSERT_TRUE(WaitFor([&] {
        return store.State() == PreferenceStore::Keeping::Kept && WriteQueue::Shared().Pending() == 1;
    })) << "the worker never took the change";
    EXPECT_EQ(store.GetInt("TotalCoins"), 5);
    store.SetInt("Experience", 9);
    EXPECT_EQ(store.GetInt("Experience"), 9);
    Release();
    WriteQueue::Shared().Drain();
    store.RetryWaitingWrites();
    WriteQueue::Shared().Drain();
    EXPECT_EQ(OnDisk("TotalCoins"), 5);
    EXPECT_EQ(OnDisk("Experience"), 9);
}

}  // namespace
}  // namespace engine
