// The stage save file as the screens use it: first run, best-of stars, honey pots, sums, the
// other stage, damaged files kept aside, and a save that cannot be written.
#include "tests/game/state/save_file_fixture.h"
#include "tests/support/other_user.h"

namespace game {
namespace {

// With no file, the stage load builds two default records, while the level load leaves those in
// memory alone. If it replaced them too, entering a level selection would drop progress that is
// held in memory only.
TEST_F(SaveFileTest, NoFileStageLoadMakesNewRecordsLevelLoadKeepsThem) {
    engine::Log::BeginCapture();
    save->LoadDataOfStage();
    engine::Log::EndCapture();
    EXPECT_TRUE(engine::Log::Saw("Saving Path Name = " + File().string()));
    EXPECT_TRUE(engine::Log::Saw("State is Loading,..."));
    EXPECT_EQ(engine::Prefs::GetInt("FileLoaded"), 0);
    ASSERT_EQ(FileSaveAndLoad::myStageData.size(), 2u);
    EXPECT_EQ(FileSaveAndLoad::myStageData[0], MyStageData(10));

    // No default record has 5 stars, so the value is still there only if the level load did not
    // build new records.
    FileSaveAndLoad::myStageData[1].numberOfStars = 5;  // marks the records in memory
    save->LoadDataOfLevel(0);
    EXPECT_EQ(engine::Prefs::GetInt("LevelFileLoaded"), 0);
    EXPECT_EQ(FileSaveAndLoad::myStageData[1].numberOfStars, 5);
    // Loading alone never creates the file here; it takes a save to do so.
    EXPECT_FALSE(fs::exists(File()));
}

TEST_F(SaveFileTest, FirstRunWritesStageZeroOpenAndLaterLoadsReadIt) {
    FirstRun();
    auto saved = Saved();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_TRUE(saved[0].currentStageActive);
    EXPECT_EQ(saved[0].numberOfLevelsUnlocked, 1);
    EXPECT_FALSE(saved[1].currentStageActive);

    // Clears the game-wide state, so the values checked below must have come from the file.
    GameManager::ResetToTypeInitialisation();
    save->LoadDataOfStage();
    EXPECT_EQ(engine::Prefs::GetInt("FileLoaded"), 1);
    EXPECT_TRUE(GameManager::isStageActive[0]);
    EXPECT_FALSE(GameManager::isStageActive[1]);
    save->LoadDataOfLevel(0);
    EXPECT_EQ(engine::Prefs::GetInt("LevelFileLoaded"), 1);
    EXPECT_EQ(GameManager::numOfLevelsUnlocked, 1);
}

// A save stores the run's stars only if they beat the stored ones, and only then sets
// starsObtainedInLevel back to 0. A run of 3 against a stored 1 stores 3 and leaves 0; a run of 2
// against 3 stores nothing and leaves 2.
TEST_F(SaveFileTest, StarsAreTheBestOfAllRuns) {
    struct Case {
        int stored, run, expectStored, expectLeft;
    };
    // The third case is a tie: 2 against 2 does not count as better, so the run's value stays at
    // 2.
    for (Case c : {Case{3, 2, 3, 2}, Case{1, 3, 3, 0}, Case{2, 2, 2, 2}, Case{0, 1, 1, 0}}) {
        FirstRun();
        // Set after FirstRun, which loads the file written by the previous case and would
        // overwrite an earlier value.
        FileSaveAndLoad::myStageData[0].numberOfStarsObtainedInEachLevel[4] = c.stored;
        GameManager::currentlevelNum = 4;
        GameManager::starsObtainedInLevel = c.run;
        save->SaveDataOfObject(0);
        EXPECT_EQ(Saved()[0].numberOfStarsObtainedInEachLevel[4], c.expectStored)
            << c.stored << " vs " << c.run;
        EXPECT_EQ(GameManager::starsObtainedInLevel, c.expectLeft) << c.stored << " vs " << c.run;
    }
}

// Three saves of the same level in a row. A pot, once stored, stays stored even if a later run
// misses it, and the flags of the run are cleared by the save so that they do not count for the
// next level.
TEST_F(SaveFileTest, HoneyPotsStayFoundFlagsAreClearedAndStarsAreSummed) {
    FirstRun();
    GameManager::currentlevelNum = 2;
    GameManager::blueHoneyPotFoundInLevel = true;
    GameManager::starsObtainedInLevel = 2;
    save->SaveDataOfObject(0);
    EXPECT_FALSE(GameManager::yellowHoneyPotFoundInLevel || GameManager::blueHoneyPotFoundInLevel ||
                 GameManager::redHoneyPotFoundInLevel);
    // A later run finds only the red one: blue stays stored.
    GameManager::redHoneyPotFoundInLevel = true;
    save->SaveDataOfObject(0);
    auto saved = Saved();
    EXPECT_TRUE(saved[0].isBlueHoneyPotsFoundInEachLevel[2]);
    EXPECT_TRUE(saved[0].isRedHoneyPotsFoundInEachLevel[2]);
    EXPECT_FALSE(saved[0].isYellowHoneyPotsFoundInEachLevel[2]);
    EXPECT_FALSE(GameManager::redHoneyPotFoundInLevel);
    // numberOfStars is the sum, even of values the save did not change.
    FileSaveAndLoad::myStageData[0].numberOfStarsObtainedInEachLevel[7] = 3;
    save->SaveDataOfObject(0);
    // The 2 stars come from the first save of level 2, and the 3 were put straight into level 7.
    // The total is therefore added up over all levels and not just raised by the current one.
    EXPECT_EQ(Saved()[0].numberOfStars, 2 + 3);
}

// The file holds all stages, so saving one rewrites the others from memory. Stage 1 gets stars, a
// total and a pot in its last level, so a field that got lost on the way would show up in the
// comparison.
TEST_F(SaveFileTest, SavingStageZeroRewritesStageOneUnchanged) {
    FirstRun();
    MyStageData other(10);
    other.currentStageActive = true;
    other.numberOfStars = 4;
    other.numberOfStarsObtainedInEachLevel[0] = 3;
    other.numberOfStarsObtainedInEachLevel[1] = 1;
    other.isRedHoneyPotsFoundInEachLevel[9] = true;
    FileSaveAndLoad::myStageData[1] = other;
    save->SaveDataOfObject(0);
    EXPECT_EQ(Saved()[1], other);
}

TEST_F(SaveFileTest, ReadsTheReferenceFileIntoTheGameWideState) {
    // Works on a copy, because a file that cannot be read is renamed by the load, and that must
    // not happen to the fixture in the source tree.
    fs::copy_file(fs::path(BRAMBLE_SOURCE_DIR) / "tests/game/stage_data/fixtures/save-reference.dat", File());
    save->LoadDataOfStage();
    EXPECT_EQ(engine::Prefs::GetInt("FileLoaded"), 1);
    EXPECT_TRUE(GameManager::isStageActive[0]);
    EXPECT_EQ(GameManager::totalNumberOfStars[0], 7);
    save->LoadDataOfLevel(0);
    EXPECT_EQ(GameManager::starsObtainedInEachLevel[0], 3);
    EXPECT_EQ(GameManager::starsObtainedInEachLevel[1], 2);
    // Each colour is checked at a different level (yellow 2, blue 1, red 0), so arrays mixed up
    // between colours would be noticed.
    EXPECT_TRUE(GameManager::isYellowHoneyPotFound[2]);
    EXPECT_TRUE(GameManager::isBlueHoneyPotFound[1]);
    EXPECT_TRUE(GameManager::isRedHoneyPotFound[0]);
}

// Damaged content is handled in the same way at every length, from an empty file to one that lacks
// only its last byte. The file is renamed and not deleted, so its bytes are still there to be
// looked at.
TEST_F(SaveFileTest, UnreadableFilesAreKeptAsideAndTheGameStartsAsOnAFirstRun) {
    auto good = EncodeStageData({MyStageData(10), MyStageData(10)});
    std::vector<std::vector<std::uint8_t>> damaged = {
        {},                  // empty
        {0x00, 0x01, 0x02},  // not a stream
        std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
        std::vector<std::uint8_t>(good.begin(), good.end() - 1),  // no end record
    };
    for (size_t i = 0; i < damaged.size(); ++i) {
        WriteFile(damaged[i]);
        engine::Log::BeginCapture();
        save->LoadDataOfStage();
        engine::Log::EndCapture();
        EXPECT_EQ(engine::Prefs::GetInt("FileLoaded"), 0) << i;
        EXPECT_TRUE(engine::Log::SawPart("cannot be read")) << i;
        EXPECT_FALSE(fs::exists(File())) << i;
        fs::path aside = File();
        // The suffix counts up with each damaged file, as the earlier ones stay in the folder: the
        // file of i = 0 ends in 1.
        aside += ".unreadable-" + std::to_string(i + 1);
        ASSERT_TRUE(fs::exists(aside)) << i;
        // The full size shows that the bytes were kept and not cut off or rewritten.
        EXPECT_EQ(fs::file_size(aside), damaged[i].size()) << i;
        EXPECT_EQ(FileSaveAndLoad::myStageData.size(), 2u) << i;
    }
    // The level selection meets the same file the same way.
    WriteFile({0xff});
    save->LoadDataOfLevel(0);
    EXPECT_EQ(engine::Prefs::GetInt("LevelFileLoaded"), 0);
}

TEST_F(SaveFileTest, OtherArrayLengthsAreReadAsFarAsTheyFit) {
    // One level fewer and one more than the 10 the game has.
    for (size_t levels : {9u, 11u}) {
        MyStageData r(levels);
        r.currentStageActive = true;
        for (size_t i = 0; i < levels; ++i) r.numberOfStarsObtainedInEachLevel[i] = 1;
        // With 9 levels the pot lies at index 8 and is read. With 11 it lies at index 10, past the
        // game's arrays, and is dropped.
        r.isRedHoneyPotsFoundInEachLevel[levels - 1] = true;
        WriteFile(EncodeStageData({r}));  // one stage only, too
        GameManager::ResetToTypeInitialisation();
        save->LoadDataOfStage();
        save->LoadDataOfLevel(0);
        EXPECT_EQ(engine::Prefs::GetInt("LevelFileLoaded"), 1);
        EXPECT_EQ(GameManager::starsObtainedInEachLevel.size(), 10u);
        EXPECT_EQ(GameManager::starsObtainedInEachLevel[8], 1);
        // A file of 9 levels has nothing for index 9, which stays 0. The eleventh entry of the
        // longer file is ignored.
        EXPECT_EQ(GameManager::starsObtainedInEachLevel[9], levels > 9 ? 1 : 0);
        EXPECT_EQ(GameManager::isRedHoneyPotFound[8], levels == 9);
        // A save afterwards stays in range for both stages and every level.
        GameManager::currentlevelNum = 9;
        GameManager::starsObtainedInLevel = 3;
        // The file held stage 0 only, so saving stage 1 at the last level needs records that were
        // extended to the game's own sizes after loading.
        save->SaveDataOfObject(1);
        auto saved = Saved();
        ASSERT_EQ(saved.size(), 2u);
        EXPECT_EQ(saved[1].numberOfStarsObtainedInEachLevel[9], 3);
    }
}

TEST_F(SaveFileTest, AFailedWriteKeepsTheOldFileAndSaysSo) {
    if (!AsOtherUser::PermissionsHold()) GTEST_SKIP() << "cannot drop root here";
    FirstRun();
    auto before = Bytes();
    // Without write permission on the folder no temporary file can be created beside the save, so
    // the write fails before the old file is touched.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);  // no new file in the folder
    GameManager::currentlevelNum = 0;
    GameManager::starsObtainedInLevel = 3;
    engine::Log::BeginCapture();
    {
        // Needed when the tests run as root, which would write into the folder regardless of its
        // mode.
        AsOtherUser user;
        save->SaveDataOfObject(0);
    }
    engine::Log::EndCapture();
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_TRUE(engine::Log::SawPart("The save file was not written, the old one is kept"));
    EXPECT_FALSE(FileSaveAndLoad::SaveFileKeepsProgress());
    EXPECT_EQ(Bytes(), before);
    // No stars are set again before this save, so the 3 written now are those of the failed one: a
    // failed write loses nothing while the game keeps running.
    save->SaveDataOfObject(0);  // the folder is writable again
    EXPECT_TRUE(FileSaveAndLoad::SaveFileKeepsProgress());
    EXPECT_EQ(Saved()[0].numberOfStarsObtainedInEachLevel[0], 3);
}

}  // namespace
}  // namespace game
