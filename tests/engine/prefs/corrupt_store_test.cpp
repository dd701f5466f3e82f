/*
 * Puts something other than a usable store where the preferences belong and checks that
 * PreferenceStore::Open moves it aside under a numbered name and starts afresh. The damage comes
 * from a table of cases, each of which builds its file in a new temporary folder before one shared
 * test body opens it. Separate tests cover the numbering, the write-ahead log that travels with
 * its database, and two files that must stay where they are: an empty one and a locked one.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

// Binary mode keeps the bytes as they are on disk, which the byte-for-byte comparison relies on.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed by the end of the statement, before the
// caller opens the file.
void WriteAll(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

/// A real store with a few keys, closed, as its bytes.
std::string ValidStoreBytes(const std::filesystem::path& scratch) {
    {
        // The inner scope ends the store before its file is read. While a connection is open,
        // SQLite may still have the newest pages in the write-ahead log and not in the main file.
        PreferenceStore store;
        EXPECT_TRUE(store.Open(scratch));
        // 400 values of 200 bytes make at least 80,000 bytes, so the file spans many pages and
        // cutting it in half loses whole ones.
        for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(200, 'v'));
    }
    return ReadAll(scratch);
}

// One way to spoil the store. `name` becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores; `make` gets the folder as well, for scratch files.
struct DamagedFile {
    const char* name;
    std::function<void(const std::filesystem::path& file, const TempFolder& folder)> make;
};

class CorruptStoreTest : public ::testing::TestWithParam<DamagedFile> {};

TEST_P(CorruptStoreTest, IsMovedAsideAndANewStoreStarts) {
    TempFolder folder;
    const auto file = folder / "preferences.db";
    GetParam().make(file, folder);
    // Kind and bytes are noted before Open, which moves the old file away. A directory has no
    // bytes to read, so it is judged by the file inside it.
    const bool wasDirectory = std::filesystem::is_directory(file);
    const std::string before = wasDirectory ? "" : ReadAll(file);

    Log::BeginCapture();
    PreferenceStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_TRUE(Log::SawPart("preferences.db.corrupt-1"));
    Log::EndCapture();

    // The old file is kept, byte for byte, under its new name.
    const auto aside = folder / "preferences.db.corrupt-1";
    ASSERT_TRUE(std::filesystem::exists(aside));
    if (wasDirectory) {
        EXPECT_TRUE(std::filesystem::exists(aside / "inside.txt"));
    } else {
        // Comparing inside EXPECT_TRUE keeps a failure from printing both files in full.
        EXPECT_TRUE(ReadAll(aside) == before) << "the moved file is not the old one";
    }

    // The new store is empty and keeps what is written.
    EXPECT_FALSE(store.HasKey("key1"));
    ASSERT_TRUE(store.SetInt("TotalCoins", 12));
    // Reopening shows that the value reached the file and that the new store is not itself taken
    // for damage.
    store.Close();
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("TotalCoins"), 12);
}

INSTANTIATE_TEST_SUITE_P(
    DamagedFiles, CorruptStoreTest,
    ::testing::Values(
        DamagedFile{"GarbageBytes",
                    [](const auto& file, const auto&) {
                        std::string bytes;
                        // A fixed formula gives the same bytes on each run: 13, then (7919 + 13) %
                        // 251 = 151, and so on.
                        for (int i = 0; i < 4096; ++i)
                            bytes.push_back(static_cast<char>((i * 7919 + 13) % 251));
                        WriteAll(file, bytes);
                    }},
        DamagedFile{"TextFile", [](const auto& file, const auto&) { WriteAll(file, "TotalCoins=100\n"); }},
        DamagedFile{"TruncatedHeader",
                    [](const auto& file, const auto& folder) {
                        // SQLite's header is 100 bytes long, so 60 bytes keep its opening
                        // signature but not the whole header.
                        WriteAll(file, ValidStoreBytes(folder / "scratch.db").substr(0, 60));
                    }},
        DamagedFile{"TruncatedPages",
                    [](const auto& file, const auto& folder) {
                        const std::string bytes = ValidStoreBytes(folder / "scratch.db");
                        WriteAll(file, bytes.substr(0, bytes.size() / 2));
                    }},
        DamagedFile{"HeaderOverwritten",
                    [](const auto& file, const auto& folder) {
                        std::string bytes = ValidStoreBytes(folder / "scratch.db");
                        // The replacement is 16 characters, exactly as long as SQLite's signature,
                        // so the rest of the file keeps its offsets.
                        bytes.replace(0, 16, "not a database!!");
                        WriteAll(file, bytes);
                    }},
        DamagedFile{"DirectoryInItsPlace",
                    [](const auto& file, const auto&) {
                        std::filesystem::create_directory(file);
                        WriteAll(file / "inside.txt", "kept");
                    }},
        DamagedFile{"AnotherProgramsTable",
                    [](const auto& file, const auto&) {
                        // A sound SQLite database whose prefs table lacks the key and value
                        // columns: the file opens, but it is no preference store.
                        sqlite3* raw = nullptr;
                        sqlite3_open(file.c_str(), &raw);
                        sqlite3_exec(raw,
                                     "CREATE TABLE prefs(name, score); INSERT INTO prefs VALUES('a', 1);",
                                     nullptr, nullptr, nullptr);
                        sqlite3_close(raw);
                    }}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(CorruptStore, EachDamagedFileGetsItsOwnName) {
    TempFolder folder;
    const auto file = folder / "preferences.db";
    PreferenceStore store;
    for (int n = 1; n <= 2; ++n) {
        // Does nothing in the first round. In the second it closes the healthy store that the
        // first round left open on this path.
        store.Close();
        WriteAll(file, "damage " + std::to_string(n));
        ASSERT_TRUE(store.Open(file));
    }
    EXPECT_EQ(ReadAll(folder / "preferences.db.corrupt-1"), "damage 1");
    EXPECT_EQ(ReadAll(folder / "preferences.db.corrupt-2"), "damage 2");
}

// SQLite finds a log by adding "-wal" to the database's name, so the moved log is named
// corrupt-1-wal to match its file, and the new store does not meet the old log.
TEST(CorruptStore, ItsWriteAheadLogGoesAsideWithIt) {
    TempFolder folder;
    const auto file = folder / "preferences.db";
    WriteAll(file, "damaged");
    WriteAll(folder / "preferences.db-wal", "old log");
    PreferenceStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(ReadAll(folder / "preferences.db.corrupt-1-wal"), "old log");
    ASSERT_TRUE(store.SetInt("TotalCoins", 3));
    store.Close();
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("TotalCoins"), 3);
}

// SQLite treats a file of zero bytes as a new, empty database.
TEST(CorruptStore, EmptyFileIsANewStoreNotDamage) {
    TempFolder folder;
    const auto file = folder / "preferences.db";
    WriteAll(file, "");
    PreferenceStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_FALSE(std::filesystem::exists(folder / "preferences.db.corrupt-1"));
    EXPECT_TRUE(store.SetInt("Consent", 1));
}

// The table has the right shape and only the exclusive lock stops Open, so Open must fail and
// leave the file alone. Moving it would lose the player's 77 coins.
TEST(CorruptStore, BusyDatabaseIsNotTakenForDamage) {
    TempFolder folder;
    const auto file = folder / "preferences.db";
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY, value) WITHOUT ROWID;"
                           "INSERT INTO prefs VALUES('TotalCoins', 77); BEGIN EXCLUSIVE;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    PreferenceStore store;
    // The lock is held by this same thread and cannot end during Open, so a short wait is enough.
    store.SetBusyTimeout(std::chrono::milliseconds(20));
    EXPECT_FALSE(store.Open(file));
    EXPECT_FALSE(std::filesystem::exists(folder / "preferences.db.corrupt-1"));

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The same store object can be opened again after a failed Open.
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("TotalCoins"), 77);
}

}  // namespace
}  // namespace engine
