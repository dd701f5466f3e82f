// A good save file on disk stays untouched when the preference store fails the loads' "FileLoaded"
// write (not bound, held by another process, read-only): the screens that load the stage values
// decide from the load itself, so no first-run save replaces the file they have just read.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "engine/core/engine.h"
#include "engine/device/device.h"
#include "engine/prefs/prefs.h"
#include "game/menus/main_selection_script.h"
#include "game/register_game.h"
#include "game/state/file_save_and_load.h"
#include "game/state/game_manager.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_folder.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Plants an encoded save in a fresh folder for each pairing of a failing preference store and a
// caller that loads progress, runs the caller, then checks that the file is still the same one
// with the same bytes. FailingStore supplies the broken binding and Caller the way into the game.
// Device, GameManager, FileSaveAndLoad and Prefs keep static state between cases, so the first
// three are reset before each run and the preference binding is cleared after it.
std::vector<std::uint8_t> GoodSave() {
    std::vector<MyStageData> stages(2, MyStageData(10));
    stages[0].currentStageActive = true;
    stages[0].numberOfLevelsUnlocked = 6;
    stages[0].numberOfStarsObtainedInEachLevel = {3, 3, 2, 1, 0, 0, 0, 0, 0, 0};
    stages[0].numberOfStars = 9;
    stages[1].currentStageActive = true;
    return EncodeStageData(stages);
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file swapped in by a rename has another inode even when its bytes are equal. 0 means that stat
// failed.
ino_t Inode(const fs::path& file) {
    struct stat s {};
    return ::stat(file.c_str(), &s) == 0 ? s.st_ino : 0;
}

struct FailingStore {
    const char* what;
    // Set when the failure rests on permission bits, which do not hold back root.
    bool needsOtherUser;
    // Opens (or not) `store` on `file` and binds it, the way the store fails.
    std::function<void(engine::PreferenceStore& store, const fs::path& file, sqlite3*& holder)> bind;
};

struct Caller {
    const char* what;
    std::function<void(engine::Engine& e)> run;
};

TEST(ProgressStorage, AGoodSaveIsNeverReplacedWhenTheStoreCannotRecordTheLoad) {
    const FailingStore stores[] = {
        {"no store bound", false,
         [](engine::PreferenceStore&, const fs::path&, sqlite3*&) { engine::Prefs::Bind(nullptr); }},
        {"a store held by another process", false,
         [](engine::PreferenceStore& store, const fs::path& file, sqlite3*& holder) {
             ASSERT_TRUE(store.Open(file));
             ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
             // Takes SQLite's write lock at once and leaves the transaction open, so writes
             // through the store's own connection find the database locked until `holder` is
             // closed.
             ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
             engine::Prefs::Bind(&store);
         }},
        {"a read-only store", true,
         [](engine::PreferenceStore& store, const fs::path& file, sqlite3*&) {
             {
                 // Creates the database in a scope of its own, so this store is gone before the
                 // file loses its write permission.
                 engine::PreferenceStore first;
                 ASSERT_TRUE(first.Open(file));
             }
             fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             // The store is bound although Open reported failure, which sets this case apart from
             // having no store.
             EXPECT_FALSE(store.Open(file));
             engine::Prefs::Bind(&store);
         }},
    };
    const Caller callers[] = {
        {"the stage selection",
         [](engine::Engine& e) {
             e.CreateObject("Save").AddComponent<FileSaveAndLoad>();
             e.CreateObject("Selection").AddComponent<MainSelectionScript>().Start();
         }},
        {"--level", [](engine::Engine&) { PrepareLevelFromCommandLine("1-1"); }},
    };
    for (const auto& s : stores) {
        for (const auto& c : callers) {
            SCOPED_TRACE(std::string(s.what) + ", " + c.what);
            if (s.needsOtherUser && !AsOtherUser::PermissionsHold()) continue;
            TempFolder folder{"bramble-progress"};
            fs::permissions(folder.folder, fs::perms::all);
            engine::Device::ResetForTests();
            engine::Device::SetPersistentDataPath(folder.folder);
            GameManager::ResetToTypeInitialisation();
            FileSaveAndLoad::ResetForTests();
            const fs::path save = folder / "BrambleDashSaveData.dat";
            const auto good = GoodSave();
            // The temporary stream closes at the end of this statement, so all bytes are on disk
            // before the inode is read and the game loads the file.
            std::ofstream(save, std::ios::binary)
                .write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
            fs::permissions(save, fs::perms::all);  // writable by the game in every case
            const ino_t inode = Inode(save);
            {
                // Declared first, so it is destroyed last: the engine and the store are gone
                // before the user changes back, and the final file checks run after that.
                std::optional<AsOtherUser> user;
                if (s.needsOtherUser) user.emplace();
                engine::Engine e;
                engine::PreferenceStore store;
                sqlite3* holder = nullptr;
                s.bind(store, folder / "preferences.db", holder);
                c.run(e);
                // Shows that the save was really read; an untouched file alone could also mean
                // that nobody opened it. The 9 stars are GoodSave's 3 + 3 + 2 + 1.
                EXPECT_TRUE(GameManager::isStageActive[1]);  // the file's values, not a first run's
                EXPECT_EQ(GameManager::totalNumberOfStars[0], 9);
                // Unbinds before `store` leaves scope, or Prefs would keep a pointer to a dead
                // local.
                engine::Prefs::Bind(nullptr);
                if (holder) sqlite3_close(holder);
            }
            // The inode catches a replaced file, the byte comparison one rewritten in place.
            EXPECT_EQ(Inode(save), inode);
            EXPECT_EQ(ReadAll(save), std::string(good.begin(), good.end()));
        }
    }
}

}  // namespace
}  // namespace game
