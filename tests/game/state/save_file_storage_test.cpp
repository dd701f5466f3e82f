// The save file on storage that misbehaves: things that are not a save at its path, a file the
// game may not open, two copies of the game saving at once, links planted at temporary names,
// temporary files of an interrupted save, and values no game writes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <functional>

#include "game/state/file_save_and_load_disk.h"
#include "tests/game/state/save_file_fixture.h"
#include "tests/support/other_user.h"

namespace game {
namespace {

// The identity and the type with permission bits of one directory entry. All zeros stand for a
// path with nothing there.
struct Stat {
    ino_t inode = 0;
    mode_t mode = 0;
};

Stat LinkStat(const fs::path& p) {
    struct stat s {};
    // lstat describes a symbolic link itself and not its target, so a link that is moved aside can
    // be told from a copy or from the file it points to.
    if (::lstat(p.c_str(), &s) != 0) return {};
    return {s.st_ino, s.st_mode};
}

std::vector<std::string> TempFiles(const fs::path& dir) {
    std::vector<std::string> out;
    // Matches ".tmp" anywhere in the name, since the temporary names go on with a varying suffix.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".tmp") != std::string::npos)
            out.push_back(e.path().filename());
    return out;
}

/// A save with progress worth keeping: stage 0 open with stars, stage 1 open.
std::vector<std::uint8_t> GoodSave() {
    std::vector<MyStageData> stages(2, MyStageData(10));
    stages[0].currentStageActive = true;
    stages[0].numberOfLevelsUnlocked = 4;
    // The stars add up to 3 + 2 + 1 = 6, the same as numberOfStars below, so the record is
    // consistent in itself.
    stages[0].numberOfStarsObtainedInEachLevel = {3, 2, 1, 0, 0, 0, 0, 0, 0, 0};
    stages[0].numberOfStars = 6;
    stages[1].currentStageActive = true;
    return EncodeStageData(stages);
}

struct NotASave {
    const char* what;
    const char* reason;  // part of the log line
    // Puts the obstacle at the save path. The folder is passed too, for cases that need a second
    // path beside it.
    std::function<void(const fs::path& file, const fs::path& dir)> make;
};

// Each case puts something else at the save path, loads, and expects the same three things: a log
// line with the reason, the object renamed with its identity intact, and two fresh records in
// memory. A pipe or an endless device must be recognised without reading to its end, or the load
// would hang.
TEST_F(SaveFileTest, WhatIsNotASaveFileIsKeptAsideAndTheGameStartsAsOnAFirstRun) {
    const NotASave cases[] = {
        {"a folder", "is a folder",
         [](const fs::path& f, const fs::path&) { fs::create_directories(f / "in"); }},
        {"a pipe", "is a pipe",
         [](const fs::path& f, const fs::path&) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
        {"an oversized file", "more than any save file",
         [](const fs::path& f, const fs::path&) {
             auto bytes = GoodSave();
             // The content begins as a valid save and is one byte over the limit, so the length
             // alone is what gets it refused.
             bytes.resize(maxSaveFileBytes + 1);
             std::ofstream(f, std::ios::binary)
                 .write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()));
         }},
        {"a link to a device", "is a device",
         [](const fs::path& f, const fs::path&) { fs::create_symlink("/dev/zero", f); }},
        {"a link to nothing", "a link to nothing",
         [](const fs::path& f, const fs::path& d) { fs::create_symlink(d / "gone", f); }},
    };
    // All cases share one folder, so the number in the kept-aside name grows from 1 to 5 instead
    // of starting again for each case.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(File(), dir);
        // Taken before the load, because afterwards the object is no longer at this path.
        const Stat before = LinkStat(File());
        engine::Log::BeginCapture();
        save->LoadDataOfStage();
        engine::Log::EndCapture();
        EXPECT_FALSE(save->stageFileLoaded);
        EXPECT_EQ(engine::Prefs::GetInt("FileLoaded"), 0);
        EXPECT_TRUE(engine::Log::SawPart("cannot be read (")) << c.reason;
        EXPECT_TRUE(engine::Log::SawPart(c.reason)) << c.reason;
        EXPECT_EQ(FileSaveAndLoad::myStageData.size(), 2u);
        // Kept aside as it was (the same inode), and the first save writes a new file.
        fs::path aside = File();
        aside += ".unreadable-" + std::to_string(++n);
        // The same inode shows a rename. A copy followed by a delete would give another inode, and
        // a link that was followed would show its target's.
        EXPECT_EQ(LinkStat(aside).inode, before.inode);
        EXPECT_EQ(LinkStat(aside).mode, before.mode);
        // Loads again, now with nothing at the path, and then saves, which proves that the refused
        // object does not block later progress.
        FirstRun();
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(File())));
        EXPECT_TRUE(Saved()[0].currentStageActive);
        // The next case needs the path free: mkfifo and create_symlink both fail on an existing
        // name.
        fs::remove(File());
    }
}

// A file that cannot be opened may still hold good progress, so unlike a damaged one it is neither
// renamed nor replaced. The run goes on with the records in memory, and later loads take them from
// there.
TEST_F(SaveFileTest, AFileThatMayNotBeOpenedIsLeftAloneAndProgressLivesInMemory) {
    if (!AsOtherUser::PermissionsHold()) GTEST_SKIP() << "cannot drop root here";
    WriteFile(GoodSave());
    fs::permissions(dir, fs::perms::all);  // the folder would let the file be moved or replaced
    fs::permissions(File(), fs::perms::none);
    const Stat before = LinkStat(File());
    {
        // Only the block runs with the lower permissions. The checks after it need the normal ones
        // back to inspect the folder.
        AsOtherUser user;
        engine::Log::BeginCapture();
        save->LoadDataOfStage();
        engine::Log::EndCapture();
        EXPECT_FALSE(save->stageFileLoaded);
        EXPECT_TRUE(engine::Log::SawPart("it is left as it is and progress will not be kept"));
        EXPECT_FALSE(FileSaveAndLoad::SaveFileKeepsProgress());
        // The first-run path and a finished level go into memory only.
        FirstRun();
        // Level index 2 gets 3 stars, the value looked up again after the reset below.
        GameManager::currentlevelNum = 2;
        GameManager::starsObtainedInLevel = 3;
        save->SaveDataOfObject(0);
        // Later visits of the selection screens draw the progress of this run.
        GameManager::ResetToTypeInitialisation();
        // The reset has just emptied the game-wide state, so an open stage 0 can only come from
        // the records in memory.
        save->LoadDataOfStage();
        EXPECT_TRUE(save->stageFileLoaded);
        EXPECT_TRUE(GameManager::isStageActive[0]);
        save->LoadDataOfLevel(0);
        EXPECT_TRUE(save->levelFileLoaded);
        EXPECT_EQ(GameManager::starsObtainedInEachLevel[2], 3);
    }
    EXPECT_TRUE(TempFiles(dir).empty());
    EXPECT_EQ(LinkStat(File()).inode, before.inode);
    EXPECT_EQ(LinkStat(File()).mode, before.mode);
    // The owner's read permission is given back so that the bytes can be compared when the tests
    // do not run as root.
    fs::permissions(File(), fs::perms::owner_read);
    EXPECT_EQ(Bytes(), GoodSave());
}

// Star counts are limited to 0 to 3 on loading, while the stage total and the number of unlocked
// levels pass through unchanged, even at INT_MAX.
TEST_F(SaveFileTest, StarsOfALevelAreReadAsZeroToThreeAndTheOtherValuesAsTheyAre) {
    std::vector<MyStageData> stages(2, MyStageData(10));
    stages[0].currentStageActive = true;
    stages[0].numberOfStars = 12345;
    // Covers both ends of int, the values just outside the range (-1 and 4) and every value inside
    // it. For example 4 becomes 3 and -1 becomes 0.
    stages[0].numberOfStarsObtainedInEachLevel = {INT_MAX, INT_MIN, -1, 4, 2, 3, 0, 1, INT_MAX, INT_MAX};
    stages[0].numberOfLevelsUnlocked = INT_MAX;
    WriteFile(EncodeStageData(stages));
    save->LoadDataOfStage();
    // The total is shown as stored, although it does not match the levels. Only the next save
    // works it out anew.
    EXPECT_EQ(GameManager::totalNumberOfStars[0], 12345);
    save->LoadDataOfLevel(0);
    const std::vector<int> expected = {3, 0, 0, 3, 2, 3, 0, 1, 3, 3};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(GameManager::starsObtainedInEachLevel[i], expected[i]) << i;
    EXPECT_EQ(GameManager::numOfLevelsUnlocked, INT_MAX);
    // The star total of the next save is the sum of what was read.
    GameManager::currentlevelNum = 6;
    save->SaveDataOfObject(0);
    // 3 + 0 + 0 + 3 + 2 + 3 + 0 + 1 + 3 + 3 = 18. Summing the raw values would have overflowed
    // int.
    EXPECT_EQ(Saved()[0].numberOfStars, 18);
}

// Two child processes save at full speed while the parent keeps reading. Any moment at which the
// path held a missing, empty or half-written file would fail one of the parent's reads.
TEST_F(SaveFileTest, TwoCopiesSavingIntoOneFolderNeverShowAnEmptyOrUnreadableFile) {
    FirstRun();
    constexpr int saves = 100;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        // The child works on its own copy of the memory and leaves through _exit, so it does not
        // run the fixture's destructors or the remaining tests. Its exit status carries the result
        // to the parent.
        if (children[c] == 0) {
            engine::Log::SetQuiet(true);
            bool ok = true;
            for (int i = 0; i < saves && ok; ++i) {
                GameManager::currentlevelNum = i % 10;
                // Gives 1 to 3 stars and differs between the children: at i = 0 the first has 1
                // and the second 2.
                GameManager::starsObtainedInLevel = 1 + (i + c) % 3;
                // Each child saves its own stage, but every write carries both stages, hence the
                // parent's check for two records.
                save->SaveDataOfObject(c);
                ok = FileSaveAndLoad::SaveFileKeepsProgress();
            }
            ::_exit(ok ? 0 : 1);
        }
    }
    int reads = 0, running = 2;
    while (running > 0) {
        SaveFileBytes file = ReadSaveFile(File());
        ASSERT_EQ(file.outcome, SaveFileRead::Read) << file.problem;
        auto decoded = DecodeStageData(file.bytes);
        ASSERT_TRUE(decoded.Ok()) << "read " << reads << ": " << decoded.Error().Describe();
        ASSERT_EQ(decoded.Value().size(), 2u);
        ++reads;
        for (pid_t& child : children) {
            int status = 0;
            // WNOHANG returns at once while the child is still running, so the parent goes
            // straight back to reading. A child that has ended is set to 0 so that it is not
            // waited for twice.
            if (child > 0 && ::waitpid(child, &status, WNOHANG) == child) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                child = 0;
                --running;
            }
        }
    }
    EXPECT_TRUE(TempFiles(dir).empty());
}

TEST_F(SaveFileTest, LinksPlantedAtTemporaryNamesAreNeverWrittenThrough) {
    FirstRun();
    const fs::path victim = dir / "victim";
    std::ofstream(victim) << "keep me";
    // Uses the real temporary prefix, so the clean-up takes the link for a leftover of this save
    // file.
    const fs::path planted = dir / (SaveTempPrefix(File()) + "planted");
    fs::create_symlink(victim, planted);

    // The temporary name is taken: nothing is written, and the link is not followed.
    std::string error;
    bool nameTaken = false;
    // Passes the temporary name in by hand to force the clash. nameTaken sets this failure apart
    // from others, so a caller can try another name.
    EXPECT_FALSE(WriteSaveFileVia(File(), planted, GoodSave(), error, nameTaken));
    EXPECT_TRUE(nameTaken);
    // A save picks a free name; the start-up clean-up removes the link, never its target.
    FileSaveAndLoad::staleTempsCheckedFor.clear();
    save->LoadDataOfStage();
    // symlink_status looks at the link itself, so this fails if the link is still there, whatever
    // its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(planted)));
    save->SaveDataOfObject(0);
    EXPECT_TRUE(FileSaveAndLoad::SaveFileKeepsProgress());
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(File())));
}

TEST_F(SaveFileTest, TemporaryFilesOfAnInterruptedSaveGoAtStartThoseInUseStay) {
    const fs::path stale = dir / (SaveTempPrefix(File()) + "0123456789abcdef");
    const fs::path busy = dir / (SaveTempPrefix(File()) + "fedcba9876543210");
    std::ofstream(stale) << "half a save";
    std::ofstream(busy) << "being written";
    const int held = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
    // The lock belongs to this opening of the file, so the clean-up conflicts with it when it
    // opens the file itself, even within the same process. That is how it tells a save in progress
    // from a leftover.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);  // as a running copy's save holds it
    engine::Log::BeginCapture();
    save->LoadDataOfStage();
    engine::Log::EndCapture();
    ::close(held);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(busy));
    // The count is 1 and not 2, as the locked file was passed over.
    EXPECT_TRUE(engine::Log::SawPart("Removed 1 temporary file(s) of an interrupted save"));
}

}  // namespace
}  // namespace game
