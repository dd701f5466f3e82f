// The preference store when its file is held by another process, read-only or out of reach: the
// game starts anyway, values written take effect in memory, nothing waits long, and nothing of a
// store it could not read is overwritten.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/prefs/prefs.h"
#include "tests/support/held_database.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int Count(const std::string& part) {
    int n = 0;
    for (const auto& line : Log::Captured()) n += line.find(part) != std::string::npos;
    return n;
}

class StoreFailureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PreferenceStore first;
        ASSERT_TRUE(first.Open(file));
        first.SetInt("TotalCoins", 500);
        first.SetString("stage", "Hills0");
        Log::BeginCapture();
    }
    void TearDown() override {
        Log::EndCapture();
        other.Close();
    }
    /// Another process's connection to the store, running `sql`.
    void Hold(const char* sql) { ASSERT_TRUE(other.Hold(file, sql)); }
    void Release() { other.Release(); }

    TempFolder folder{"bramble-prefs"};
    fs::path file = folder / "preferences.db";
    HeldDatabase other;
};

TEST_F(StoreFailureTest, WritesToAHeldStoreWaitInMemoryAndReachTheFileLater) {
    PreferenceStore store;
    ASSERT_TRUE(store.Open(file));
    Hold("BEGIN IMMEDIATE; INSERT INTO prefs VALUES('Other', 1)");  // holds the write lock

    for (int i = 1; i <= 20; ++i) EXPECT_FALSE(store.SetInt("TotalCoins", 500 + i));
    store.SetFloat("Experience", 0.5f);
    store.DeleteKey("stage");
    EXPECT_EQ(store.GetInt("TotalCoins"), 520);
    EXPECT_FALSE(store.HasKey("stage"));
    EXPECT_EQ(store.State(), PreferenceStore::Keeping::Waiting);
    EXPECT_TRUE(store.KeepsProgress());
    // Only the first write waited for the lock; the others joined it without touching the file.
    // A retry that meets the lock again tries once more and says nothing new.
    EXPECT_EQ(Count("wait in memory for another try"), 1);
    store.RetryWaitingWrites();
    EXPECT_EQ(Count("wait in memory for another try"), 1);
    EXPECT_EQ(store.State(), PreferenceStore::Keeping::Waiting);

    Release();
    store.RetryWaitingWrites();
    EXPECT_EQ(store.State(), PreferenceStore::Keeping::Kept);
    EXPECT_EQ(Count("the values that waited are written"), 1);
    EXPECT_TRUE(store.SetInt("SelectedCharacter", 2));
    store.Close();
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("TotalCoins"), 520);
    EXPECT_EQ(store.GetFloat("Experience"), 0.5f);
    EXPECT_FALSE(store.HasKey("stage"));
    EXPECT_EQ(store.GetInt("Other"), 1);
    EXPECT_EQ(store.GetInt("SelectedCharacter"), 2);
}

TEST_F(StoreFailureTest, WhatWaitsIsWrittenWhenTheStoreCloses) {
    PreferenceStore store;
    ASSERT_TRUE(store.Open(file));
    Hold("BEGIN IMMEDIATE");
    EXPECT_FALSE(store.SetInt("TotalCoins", 900));
    Release();
    store.Close();
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("TotalCoins"), 900);
}

TEST_F(StoreFailureTest, AStoreHeldThroughTheStartRunsInMemoryAndIsNeverWritten) {
    // An exclusive lock that readers cannot pass either, held longer than the wait at opening.
    Hold("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; INSERT INTO prefs VALUES('Other', 1)");
    PreferenceStore store;
    store.SetBusyTimeout(std::chrono::milliseconds(20));
    EXPECT_FALSE(store.Open(file));
    EXPECT_TRUE(Log::SawPart("progress will not be kept"));
    EXPECT_EQ(store.State(), PreferenceStore::Keeping::NotKept);
    EXPECT_FALSE(store.KeepsProgress());
    EXPECT_FALSE(store.SetInt("TotalCoins", 7));
    EXPECT_EQ(store.GetInt("TotalCoins"), 7);  // takes effect for the rest of the run
    Release();
    store.Close();
    // The values of a run that started from nothing never replace the player's.
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("TotalCoins"), 500);
    EXPECT_FALSE(fs::exists(folder / "preferences.db.corrupt-1"));
}

struct OutOfReach {
    const char* what;
    fs::perms folderPerms;
    fs::perms filePerms;
    bool valuesReadable;
};

TEST_F(StoreFailureTest, AStoreThatCannotBeWrittenRunsInMemoryWithTheValuesItCanRead) {
    if (!AsOtherUser::PermissionsHold()) GTEST_SKIP() << "cannot drop root here";
    const auto r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto rx = r | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const OutOfReach cases[] = {
        {"a read-only file", fs::perms::all, r, true},
        {"a read-only folder", rx, r, true},
        {"a folder out of reach", fs::perms::none, r, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::permissions(file, c.filePerms);
        fs::permissions(folder.folder, c.folderPerms);
        const std::string before = ReadAll(file);
        Log::BeginCapture();
        {
            AsOtherUser user;
            PreferenceStore store;
            EXPECT_FALSE(store.Open(file));
            EXPECT_EQ(store.State(), PreferenceStore::Keeping::NotKept);
            EXPECT_EQ(store.GetInt("TotalCoins"), c.valuesReadable ? 500 : 0);
            store.SetInt("TotalCoins", store.GetInt("TotalCoins") + 25);
            EXPECT_EQ(store.GetInt("TotalCoins"), c.valuesReadable ? 525 : 25);
            Prefs::Bind(&store);
            EXPECT_FALSE(Prefs::KeepsProgress());
            Prefs::Bind(nullptr);
        }
        EXPECT_TRUE(Log::SawPart("progress will not be kept"));
        fs::permissions(folder.folder, fs::perms::owner_all);
        EXPECT_EQ(ReadAll(file), before);
    }
}

}  // namespace
}  // namespace engine
