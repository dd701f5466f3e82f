/*
 * Checks the contract of PreferenceStore on a healthy file: typed values come back exactly, a
 * missing key or another type reads as the default, and odd keys stay distinct. Most tests share a
 * fixture that opens a new store in a temporary folder, and some close and reopen it to show that
 * the data is on disk. One test looks at the file through a second SQLite connection, and the last
 * ones use a store that is unopened, in memory or in a folder yet to be made.
 */
#include "engine/prefs/preference_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace engine {
namespace {

// The store is declared after the folder and so is destroyed first. If SetUp's ASSERT fails, the
// test body does not run.
class PreferenceStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(store.Open(folder / "preferences.db")); }

    TempFolder folder;
    PreferenceStore store;
};

TEST_F(PreferenceStoreTest, MissingKeysReadAsDefaults) {
    EXPECT_EQ(store.GetInt("TotalCoins"), 0);
    EXPECT_EQ(store.GetFloat("Experience"), 0.0f);
    EXPECT_EQ(store.GetString("Name"), "");
    // A missing key and a stored 0 read alike, and HasKey is what tells them apart.
    EXPECT_FALSE(store.HasKey("TotalCoins"));
}

TEST_F(PreferenceStoreTest, ValuesRoundTripExactly) {
    const std::vector<int> ints = {
        0, 1, -1, 250, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    for (int value : ints) {
        ASSERT_TRUE(store.SetInt("TotalCoins", value));
        EXPECT_EQ(store.GetInt("TotalCoins"), value);
    }
    const std::vector<float> floats = {0.35f,
                                       1.0f,
                                       -0.0f,
                                       1.7708334f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::infinity()};
    for (float value : floats) {
        ASSERT_TRUE(store.SetFloat("Experience", value));
        EXPECT_EQ(store.GetFloat("Experience"), value);
        // -0.0f == 0.0f is true, so the comparison above would miss a lost sign.
        EXPECT_EQ(std::signbit(store.GetFloat("Experience")), std::signbit(value));
    }
    // The explicit length in std::string("a\0b", 3) keeps the zero byte; without it the string
    // would end after "a".
    const std::vector<std::string> strings = {"", "Hills0", "Brombeere ü 木莓 🫐",
                                              std::string("a\0b", 3), std::string(100000, 'x')};
    for (const auto& value : strings) {
        ASSERT_TRUE(store.SetString("Name", value));
        EXPECT_EQ(store.GetString("Name"), value);
    }
    EXPECT_TRUE(store.HasKey("TotalCoins"));
    EXPECT_TRUE(store.HasKey("Name"));
}

// Types are not converted into each other: the int 7 does not read as 7.0f, nor the text "12" as
// 12.
TEST_F(PreferenceStoreTest, WrongTypeReadsAsThatTypesDefault) {
    store.SetInt("i", 7);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "12");
    EXPECT_EQ(store.GetFloat("i"), 0.0f);
    EXPECT_EQ(store.GetString("i"), "");
    EXPECT_EQ(store.GetInt("f"), 0);
    EXPECT_EQ(store.GetString("f"), "");
    EXPECT_EQ(store.GetInt("s"), 0);
    EXPECT_EQ(store.GetFloat("s"), 0.0f);

    // A write of another type replaces the value and its type.
    store.SetFloat("i", 0.5f);
    EXPECT_EQ(store.GetInt("i"), 0);
    EXPECT_EQ(store.GetFloat("i"), 0.5f);
}

TEST_F(PreferenceStoreTest, OddKeysStayKeys) {
    const std::vector<std::string> keys = {
        "Yellow Speed Boost", "Ünïcødé キー", "it's", "\"quoted\"",           "x'); DROP TABLE prefs; --",
        "' OR '1'='1",        "%_*?",         "",     std::string("a\0b", 3), "a",
    };
    // Each key gets its index plus one, so a missing key's 0 cannot pass for a value. "a\0b" holds
    // 9 and "a" holds 10; if keys were cut at the zero byte, the second write would replace the
    // first and both would read 10.
    for (std::size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(store.SetInt(keys[i], static_cast<int>(i) + 1));
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(store.GetInt(keys[i]), static_cast<int>(i) + 1) << i;
    // These are what would be left of "x'); DROP TABLE prefs; --" and "it's" if a key ended at its
    // quote.
    EXPECT_FALSE(store.HasKey("x"));
    EXPECT_FALSE(store.HasKey("it"));

    // Every key is its own row and the table is still there after a reopen.
    store.Close();
    ASSERT_TRUE(store.Open(folder / "preferences.db"));
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(store.GetInt(keys[i]), static_cast<int>(i) + 1) << i;
}

TEST_F(PreferenceStoreTest, DeleteKeyAndDeleteAll) {
    store.SetInt("magnet", 1);
    store.SetInt("magnet1", 1);
    store.SetString("stage", "Hills0");
    ASSERT_TRUE(store.DeleteKey("magnet"));
    EXPECT_FALSE(store.HasKey("magnet"));
    // "magnet" is a prefix of "magnet1", so this shows that a delete matches the whole key.
    EXPECT_EQ(store.GetInt("magnet1"), 1);
    // Deleting a key that does not exist counts as success.
    EXPECT_TRUE(store.DeleteKey("never there"));
    ASSERT_TRUE(store.DeleteAll());
    EXPECT_FALSE(store.HasKey("magnet1"));
    EXPECT_FALSE(store.HasKey("stage"));
    // DeleteAll leaves the store open and ready for writes.
    ASSERT_TRUE(store.SetInt("magnet", 2));
    EXPECT_EQ(store.GetInt("magnet"), 2);
}

// SQLite turns a NaN into NULL, so it could not come back as the number that was written.
TEST_F(PreferenceStoreTest, NaNIsRefusedAndTheOldValueKept) {
    store.SetFloat("Experience", 0.25f);
    EXPECT_FALSE(store.SetFloat("Experience", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(store.GetFloat("Experience"), 0.25f);
}

TEST_F(PreferenceStoreTest, FileIsAWriteAheadLoggedKeyValueTable) {
    store.SetInt("TotalCoins", 40);
    sqlite3* raw = nullptr;
    // The store is still open here; write-ahead logging lets this second connection read what has
    // been committed.
    ASSERT_EQ(sqlite3_open_v2((folder / "preferences.db").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    // Gives the first column of the first row as text, or an empty string if the statement fails
    // or finds no row.
    auto firstText = [&](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(raw, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            // The text belongs to the statement, so it is copied before sqlite3_finalize frees it.
            out = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
        return out;
    };
    EXPECT_EQ(firstText("PRAGMA journal_mode"), "wal");
    // sqlite_schema keeps the text of the CREATE TABLE statement, so the table's layout can be
    // checked by searching it.
    EXPECT_NE(firstText("SELECT sql FROM sqlite_schema WHERE name = 'prefs'").find("WITHOUT ROWID"),
              std::string::npos);
    // sqlite3_column_text converts the stored integer 40 to "40".
    EXPECT_EQ(firstText("SELECT value FROM prefs WHERE key = 'TotalCoins'"), "40");
    sqlite3_close(raw);
}

// Open was not called at all, so a refused write leaves no value behind. After a failed Open, by
// contrast, written values stay readable in memory.
TEST(PreferenceStoreClosed, ReadsDefaultAndWritesFail) {
    PreferenceStore store;
    EXPECT_FALSE(store.IsOpen());
    EXPECT_FALSE(store.SetInt("TotalCoins", 5));
    EXPECT_FALSE(store.SetString("s", "v"));
    EXPECT_FALSE(store.DeleteAll());
    EXPECT_EQ(store.GetInt("TotalCoins"), 0);
    EXPECT_FALSE(store.HasKey("TotalCoins"));
}

TEST(PreferenceStoreMemory, InMemoryStoreWorksAndForgets) {
    PreferenceStore store;
    ASSERT_TRUE(store.Open(std::string(PreferenceStore::inMemory)));
    store.SetInt("ShowTutorial", 1);
    EXPECT_EQ(store.GetInt("ShowTutorial"), 1);
    // Opening again without Close replaces the current database with a new, empty one.
    ASSERT_TRUE(store.Open(std::string(PreferenceStore::inMemory)));
    EXPECT_FALSE(store.HasKey("ShowTutorial"));
}

TEST(PreferenceStorePath, OpenCreatesTheFolderAndNamesTheFile) {
    TempFolder folder;
    // Neither "nested" nor "data" exists yet, so Open has to make both levels before SQLite can
    // create the file.
    const auto file = PreferenceStore::PathIn(folder / "nested" / "data");
    EXPECT_EQ(file.filename(), "preferences.db");
    PreferenceStore store;
    ASSERT_TRUE(store.Open(file));
    ASSERT_TRUE(store.SetInt("Consent", 1));
    EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace engine
