// A store held by another program across the quit: what waits is kept beside it and applied at
// the next start, whether the store is free again by then or still held; a cut or damaged file of
// pending changes is never applied.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "engine/prefs/pending_changes.h"
#include "engine/prefs/preference_store.h"
#include "tests/support/held_database.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives each test a database that already holds TotalCoins 63 and stage "Hills0", so a pending
// change that is applied, and one that is refused, both show against known values.
class PendingChangesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PreferenceStore first;
        ASSERT_TRUE(first.Open(file));
        first.SetInt("TotalCoins", 63);
        first.SetString("stage", "Hills0");
        // Capture starts after the seeding, so the log checks see only what the test itself
        // causes.
        Log::BeginCapture();
    }
    void TearDown() override {
        Log::EndCapture();
        other.Close();
    }
    /// A run that earns coins while another program holds the store, and quits before it lets go.
    void RunThatQuitsWhileTheStoreIsHeld() {
        // The store opens before the lock is taken, so only its writes meet the lock. The insert
        // of Other stays uncommitted until Release, which lets a later start show that both
        // programs' changes survive.
        PreferenceStore store;
        ASSERT_TRUE(store.Open(file));
        ASSERT_TRUE(other.Hold(file, "BEGIN IMMEDIATE; INSERT INTO prefs VALUES('Other', 1)"));
        // The lock outlasts this run, so a short close timeout keeps Close from holding up the
        // test before it turns to the pending file.
        store.SetCloseTimeout(20ms);
        store.SetInt("TotalCoins", 113);
        store.SetFloat("Experience", 0.67f);
        store.DeleteKey("stage");
        EXPECT_EQ(store.State(), PreferenceStore::Keeping::Waiting);
        store.Close();
        EXPECT_TRUE(Log::SawPart("kept in")) << "the close says where the changes went";
        EXPECT_FALSE(Log::SawPart("are lost"));
        EXPECT_TRUE(fs::exists(pending));
    }

    TempFolder folder{"bramble-pending"};
    fs::path file = folder / "preferences.db";
    // Members are initialised in the order they are declared: this path needs file, and file needs
    // folder.
    fs::path pending = PendingChangesPath(file);
    HeldDatabase other;
};

TEST_F(PendingChangesTest, ALockHeldAcrossTheQuitAndReleasedAfterKeepsTheRunsValuesAtTheNextStart) {
    RunThatQuitsWhileTheStoreIsHeld();
    other.Release();

    PreferenceStore next;
    ASSERT_TRUE(next.Open(file));
    EXPECT_EQ(next.GetInt("TotalCoins"), 113);
    EXPECT_EQ(next.GetFloat("Experience"), 0.67f);
    EXPECT_FALSE(next.HasKey("stage"));
    EXPECT_EQ(next.GetInt("Other"), 1) << "the other program's own change stays";
    EXPECT_EQ(next.State(), PreferenceStore::Keeping::Kept);
    EXPECT_FALSE(fs::exists(pending)) << "applied and written: nothing is left to apply twice";
    next.Close();

    // In the database itself, not only in memory.
    PreferenceStore third;
    // The pending file is gone by now, so 113 can only come from the database.
    ASSERT_TRUE(third.Open(file));
    EXPECT_EQ(third.GetInt("TotalCoins"), 113);
    EXPECT_FALSE(third.HasKey("stage"));
}

TEST_F(PendingChangesTest, AStartThatFindsTheStoreStillHeldShowsTheKeptValuesAndWritesThemOnceItIsFree) {
    RunThatQuitsWhileTheStoreIsHeld();

    PreferenceStore next;
    next.SetCloseTimeout(20ms);
    // BEGIN IMMEDIATE blocks other writers but not readers, so Open still succeeds and lays the
    // kept changes over the values it reads.
    ASSERT_TRUE(next.Open(file));
    EXPECT_EQ(next.GetInt("TotalCoins"), 113);
    EXPECT_FALSE(next.HasKey("stage"));
    EXPECT_EQ(next.State(), PreferenceStore::Keeping::Waiting);
    EXPECT_TRUE(fs::exists(pending)) << "kept until the database has the changes";
    // This run adds to them while the store is still held.
    next.SetInt("TotalCoins", 150);
    next.RetryWaitingWrites();
    EXPECT_EQ(next.State(), PreferenceStore::Keeping::Waiting);

    other.Release();
    next.RetryWaitingWrites();
    EXPECT_EQ(next.State(), PreferenceStore::Keeping::Kept);
    EXPECT_FALSE(fs::exists(pending));
    next.Close();
    // 150 has replaced the first run's 113, while Experience and the deletion of stage, which this
    // run never touched, still come from the pending file.
    ASSERT_TRUE(next.Open(file));
    EXPECT_EQ(next.GetInt("TotalCoins"), 150);
    EXPECT_EQ(next.GetFloat("Experience"), 0.67f);
    EXPECT_FALSE(next.HasKey("stage"));
}

TEST_F(PendingChangesTest, AStoreStillHeldAtTheNextQuitKeepsTheOldAndTheNewChanges) {
    RunThatQuitsWhileTheStoreIsHeld();
    {
        // There is no explicit Close here: leaving the block destroys the store while the lock is
        // still held, and that must keep its changes too.
        PreferenceStore next;
        next.SetCloseTimeout(20ms);
        ASSERT_TRUE(next.Open(file));
        next.SetInt("SelectedCharacter", 2);
    }
    other.Release();
    PreferenceStore last;
    ASSERT_TRUE(last.Open(file));
    // 113 comes from the first run and 2 from the second. A quit that saved only its own changes
    // over the pending file would lose the 113.
    EXPECT_EQ(last.GetInt("TotalCoins"), 113);
    EXPECT_EQ(last.GetInt("SelectedCharacter"), 2);
    EXPECT_FALSE(last.HasKey("stage"));
}

TEST_F(PendingChangesTest, EveryKindOfChangeReadsBackExactly) {
    PendingChanges changes;
    changes.deleteAll = true;
    changes.keys["TotalCoins"] = PreferenceValue{std::int64_t{-2147483648LL}};
    changes.keys["Experience"] = PreferenceValue{0.1};
    // The explicit length of 28 is needed because a plain literal would stop at the zero byte,
    // after 23 characters. The "7:" inside imitates the count and colon of the file format, so a
    // reader that searched for marks instead of counting bytes would go wrong.
    changes.keys["text"] = PreferenceValue{std::string("two\nlines 7:and a count\0byte", 28)};
    changes.keys["empty"] = PreferenceValue{std::string()};
    changes.keys["odd"] = PreferenceValue{};
    // An entry with no value at all, which must stay distinct from the empty string and the
    // default value above.
    changes.keys["key with spaces\n"] = std::nullopt;
    std::string error;
    ASSERT_TRUE(WritePendingChanges(pending, changes, error)) << error;
    PendingChanges back;
    ASSERT_EQ(ReadPendingChanges(pending, back, error), PendingRead::Read) << error;
    EXPECT_TRUE(back.deleteAll);
    EXPECT_EQ(back.keys, changes.keys);
}

TEST_F(PendingChangesTest, ACutOrDamagedFileIsNotAppliedAndTheStoreOpensAsItWas) {
    PendingChanges changes;
    changes.keys["TotalCoins"] = PreferenceValue{std::int64_t{9999}};
    std::string error;
    ASSERT_TRUE(WritePendingChanges(pending, changes, error)) << error;
    std::ifstream in(pending, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), {});
    in.close();
    // The key TotalCoins is 10 characters long, hence "I 10:" in the file. Changing it to 99 keeps
    // the file's length but claims more bytes than are left.
    const std::string cases[] = {
        whole.substr(0, whole.size() - 2),                            // cut before its end line
        whole.substr(0, 20),                                          // cut in its header
        "",                                                           // empty
        std::string(whole).replace(whole.find("I 10:"), 5, "I 99:"),  // a count past the end
        whole + "E\n",                                                // more after its end
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        // The temporary stream closes at the end of this statement, so the text is fully on disk
        // before it is read back.
        std::ofstream(pending, std::ios::binary | std::ios::trunc) << text;
        PendingChanges read;
        EXPECT_EQ(ReadPendingChanges(pending, read, error), PendingRead::Damaged);
        PreferenceStore store;
        ASSERT_TRUE(store.Open(file));
        // 63 is the seeded value; 9999 would mean that part of the damaged file had been applied.
        EXPECT_EQ(store.GetInt("TotalCoins"), 63);
        EXPECT_EQ(store.State(), PreferenceStore::Keeping::Kept);
        EXPECT_FALSE(fs::exists(pending)) << "moved aside, so it is not met again";
        store.Close();
    }
}

}  // namespace
}  // namespace engine
