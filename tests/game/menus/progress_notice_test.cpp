// The notice "Progress will not be kept" on the main menu and the stage selection: hidden while
// progress reaches the disk, shown when the preference store or the save file cannot be written.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/game/menus/menu_fixture.h"
#include "tests/support/other_user.h"

namespace game::testing {
namespace {

constexpr const char* notice = "/Progress Notice Canvas/Progress Notice";

class ProgressNoticeTest : public MenuTest {
  protected:
    bool Shown() { return Get<engine::Text>(notice).enabled(); }
};

TEST_F(ProgressNoticeTest, HiddenWhileProgressIsKept) {
    for (const char* scene : {"1. Main Menu Scene", "2. Main Selection Scene"}) {
        Open(scene);
        Run(0.1f);
        EXPECT_FALSE(Shown()) << scene;
        EXPECT_EQ(TextOf(notice), "Progress will not be kept");
    }
}

TEST_F(ProgressNoticeTest, ShownWhenThePreferenceStoreCannotBeWritten) {
    // The data folder's place is taken by a file: no store can be made there.
    std::ofstream(data / "blocked") << "not a folder";
    engine::PreferenceStore failing;
    EXPECT_FALSE(failing.Open(engine::PreferenceStore::PathIn(data / "blocked")));
    engine::Prefs::Bind(&failing);
    Open("1. Main Menu Scene");
    Run(0.1f);
    EXPECT_TRUE(Shown());
    engine::Prefs::Bind(&store);
    Run(0.1f);
    EXPECT_FALSE(Shown());
}

TEST_F(ProgressNoticeTest, ShownWhileTheDataFolderIsNotKept) {
    // The browser build could not read the stored folder: the store and the save file work, but
    // only in memory for this run.
    engine::Device::SetDataFolderKept(false);
    for (const char* scene : {"1. Main Menu Scene", "2. Main Selection Scene"}) {
        Open(scene);
        Run(0.1f);
        EXPECT_TRUE(Shown()) << scene;
    }
    engine::Device::SetDataFolderKept(true);
    Run(0.1f);
    EXPECT_FALSE(Shown());
}

TEST_F(ProgressNoticeTest, ShownOnTheStageSelectionWhenTheSaveFileMayNotBeOpened) {
    if (!AsOtherUser::PermissionsHold()) GTEST_SKIP() << "cannot drop root here";
    FileSaveAndLoad::ResetForTests();
    std::ofstream(data / "BrambleDashSaveData.dat") << "a save the game may not read";
    ::chmod((data / "BrambleDashSaveData.dat").c_str(), 0);
    ::chmod(data.folder.c_str(), 0777);
    // The scene is built from a copy of the content that the other user may read: the checkout
    // may lie in a folder only its owner may enter (root's home, say).
    const std::filesystem::path content = data / "content";
    std::filesystem::copy(BRAMBLE_SOURCE_DIR "/content", content, std::filesystem::copy_options::recursive);
    engine::Assets::SetContentRoot(content);
    {
        AsOtherUser user;
        Open("2. Main Selection Scene");
        Run(0.1f);
    }
    EXPECT_TRUE(Shown());
    FileSaveAndLoad::ResetForTests();
}

}  // namespace
}  // namespace game::testing
