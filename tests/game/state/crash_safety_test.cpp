// Progress survives a kill at any moment: a process saves the stage file and writes preferences
// in a loop and is killed with SIGKILL at random moments; each time the save file and the store
// read back as the last state it finished or the one it was writing, never a mix, never unreadable.
// BRAMBLE_CRASH_KILLS sets how many kills (a few dozen by default; thousands on demand).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/prefs/prefs.h"
#include "game/state/file_save_and_load.h"
#include "game/state/file_save_and_load_disk.h"
#include "game/state/game_manager.h"
#include "tests/support/temp_folder.h"

namespace game {
namespace {

namespace fs = std::filesystem;

int Kills() {
    const char* text = std::getenv("BRAMBLE_CRASH_KILLS");
    return text ? std::max(1, std::atoi(text)) : 40;
}

/// A text as long as several pages of the store, telling the state it belongs to in every line.
std::string Text(int state) {
    std::string out;
    for (int i = 0; i < 300; ++i)
        out += "state " + std::to_string(state) + " line " + std::to_string(i) + "\n";
    return out;
}

/// State `state` in the stage records: stage 1 carries it in its star total, its unlocked count and
/// the bits of its red honey pots, so a file mixed from two states cannot pass for either.
void PutState(int state) {
    MyStageData& r = FileSaveAndLoad::myStageData[1];
    r.numberOfStars = state;
    r.numberOfLevelsUnlocked = state;
    for (size_t i = 0; i < r.isRedHoneyPotsFoundInEachLevel.size(); ++i)
        r.isRedHoneyPotsFoundInEachLevel[i] = (state >> i) & 1;
}

/// The state the save file holds, or -1 (with the reason in `problem`) if it is not one state.
int SavedState(const fs::path& file, std::string& problem) {
    SaveFileBytes read = ReadSaveFile(file);
    if (read.outcome != SaveFileRead::Read) {
        problem = "the save file is not there to read: " + read.problem;
        return -1;
    }
    auto decoded = DecodeStageData(read.bytes);
    if (!decoded.Ok()) {
        problem = "the save file is unreadable: " + decoded.Error().Describe();
        return -1;
    }
    const MyStageData& r = decoded.Value().at(1);
    for (size_t i = 0; i < r.isRedHoneyPotsFoundInEachLevel.size(); ++i) {
        if (r.isRedHoneyPotsFoundInEachLevel[i] != static_cast<bool>((r.numberOfStars >> i) & 1) ||
            r.numberOfLevelsUnlocked != r.numberOfStars) {
            problem = "the save file mixes states";
            return -1;
        }
    }
    return r.numberOfStars;
}

/// The saving process: from `start` on, saves state after state and reports each one finished.
[[noreturn]] void SaveForever(int start, int report) {
    engine::Log::SetQuiet(true);
    engine::PreferenceStore store;
    store.Open(engine::PreferenceStore::PathIn(engine::Device::PersistentDataPath()));
    engine::Prefs::Bind(&store);
    FileSaveAndLoad save;
    save.LoadDataOfStage();  // the start: also clears what an earlier kill left
    for (int state = start + 1;; ++state) {
        PutState(state);
        save.SaveDataOfObject(0);
        store.SetInt("CrashState", state);
        store.SetString("CrashText", Text(state));
        if (::write(report, &state, sizeof state) != sizeof state) ::_exit(3);
    }
}

TEST(CrashSafety, EveryKillLeavesTheOldOrTheNewStateOfTheSaveFileAndTheStore) {
    TempFolder folder{"bramble-crash"};
    engine::Device::ResetForTests();
    engine::Device::SetPersistentDataPath(folder.folder);
    GameManager::ResetToTypeInitialisation();
    FileSaveAndLoad::ResetForTests();
    FileSaveAndLoad::myStageData.assign(2, MyStageData(10));
    const fs::path saveFile = folder / "BrambleDashSaveData.dat";
    const fs::path storeFile = engine::PreferenceStore::PathIn(folder.folder);

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // A whole state takes a few milliseconds to write: kill anywhere within a few of them.
    std::uniform_int_distribution<int> delayMicros(0, 20000);
    const int kills = Kills();
    int state = 0;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + " of " + std::to_string(kills) + ", seed " +
                     std::to_string(seed));
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            SaveForever(state, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        // Killed once it is saving: after its first finished state, a random moment later.
        int finished = state;
        ASSERT_EQ(::read(pipeEnds[0], &finished, sizeof finished), static_cast<ssize_t>(sizeof finished));
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself: " << status;
        for (int next; ::read(pipeEnds[0], &next, sizeof next) == static_cast<ssize_t>(sizeof next);)
            finished = next;
        ::close(pipeEnds[0]);

        // The state last finished, or the next one if it was written but not yet reported.
        std::string problem;
        const int saved = SavedState(saveFile, problem);
        ASSERT_TRUE(saved == finished || saved == finished + 1)
            << problem << " " << saved << " vs " << finished;
        engine::PreferenceStore store;
        ASSERT_TRUE(store.Open(storeFile));
        const int stored = store.GetInt("CrashState");
        ASSERT_TRUE(stored == finished || stored == finished + 1) << stored << " vs " << finished;
        const std::string text = store.GetString("CrashText");
        ASSERT_TRUE(text == Text(finished) || text == Text(finished + 1)) << "the text is of no one state";
        // Written in this order: the save file first, then the state, then the text.
        ASSERT_GE(saved, stored);
        ASSERT_GE(stored, text == Text(finished) ? finished : finished + 1);
        state = saved;
    }

    // The next start clears the temporary file a kill left behind.
    FileSaveAndLoad save;
    FileSaveAndLoad::staleTempsCheckedFor.clear();
    save.LoadDataOfStage();
    for (const auto& entry : fs::directory_iterator(folder.folder))
        EXPECT_EQ(entry.path().filename().string().find(SaveTempPrefix(saveFile)), std::string::npos)
            << entry.path();
}

}  // namespace
}  // namespace game
