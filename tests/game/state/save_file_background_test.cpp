// The save file written by the storage worker, as in a window: the frame goes on while the file
// is flushed, the newest state is what ends on disk, a load reads the newest save, a failure is
// still reported (on the frame thread, at a later frame), and a quit waits for the write.
#include <future>
#include <thread>

#include "engine/core/write_queue.h"
#include "engine/platform/platform.h"
#include "tests/game/state/save_file_fixture.h"
#include "tests/support/held_worker.h"
#include "tests/support/wait_for.h"

namespace game {
namespace {

class SaveInBackgroundTest : public SaveFileTest {
  protected:
    void SetUp() override {
        if (!engine::platform::kWorkerThreads) GTEST_SKIP() << "no worker threads in this build";
        SaveFileTest::SetUp();
        engine::WriteQueue::Shared().SetBackground(true);
    }
    void TearDown() override {
        engine::WriteQueue::Shared().SetBackground(false);
        SaveFileTest::TearDown();
    }
    void SaveStars(int level, int stars) {
        GameManager::currentlevelNum = level;
        GameManager::starsObtainedInLevel = stars;
        save->SaveDataOfObject(0);
    }
    static void WaitForTheWorker() {
        if (!WaitFor([] { return engine::WriteQueue::Shared().Pending() == 0; }))
            ADD_FAILURE() << "the storage worker never finished its writes";
    }
};

TEST_F(SaveInBackgroundTest, ASaveReturnsBeforeTheFileIsWrittenAndTheNewestStateEndsOnDisk) {
    FirstRun();
    engine::WriteQueue::Shared().Drain();
    const auto before = Bytes();
    {
        HeldWorker held;
        SaveStars(0, 1);
        SaveStars(1, 2);
        SaveStars(0, 3);
        EXPECT_EQ(Bytes(), before) << "a save waited for its write";
    }
    engine::WriteQueue::Shared().Drain();
    const auto saved = Saved();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].numberOfStarsObtainedInEachLevel[0], 3);
    EXPECT_EQ(saved[0].numberOfStarsObtainedInEachLevel[1], 2);
    EXPECT_EQ(saved[0].numberOfStars, 5);
    EXPECT_TRUE(FileSaveAndLoad::SaveFileKeepsProgress());
    // Nothing of the queued saves is left beside the file.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(SaveInBackgroundTest, ALoadReadsTheSaveStillOnItsWay) {
    FirstRun();
    engine::WriteQueue::Shared().Drain();
    HeldWorker held;
    SaveStars(0, 3);
    // The load runs while the worker is held; it may only read once the save is on disk.
    auto load = std::async(std::launch::async, [this] {
        GameManager::starsObtainedInEachLevel.assign(GameManager::starsObtainedInEachLevel.size(), 0);
        save->LoadDataOfLevel(0);
        return GameManager::starsObtainedInEachLevel[0];
    });
    held.Release();
    EXPECT_EQ(load.get(), 3);
}

TEST_F(SaveInBackgroundTest, AFailedWriteIsReportedOnALaterFrameAndTheNextSaveClearsIt) {
    FirstRun();
    engine::WriteQueue::Shared().Drain();
    const fs::path kept = dir.string() + "-kept";
    {
        HeldWorker held;
        SaveStars(0, 3);
        // The folder goes before the write: the temporary file cannot be made.
        fs::rename(dir, kept);
        engine::Log::BeginCapture();
    }
    WaitForTheWorker();
    EXPECT_TRUE(FileSaveAndLoad::SaveFileKeepsProgress()) << "reported off the frame thread";
    engine.Tick(1.0f / 60);
    engine::Log::EndCapture();
    EXPECT_FALSE(FileSaveAndLoad::SaveFileKeepsProgress());
    EXPECT_TRUE(engine::Log::SawPart("The save file was not written, the old one is kept"));

    fs::rename(kept, dir);
    SaveStars(0, 3);
    engine::WriteQueue::Shared().Drain();
    EXPECT_TRUE(FileSaveAndLoad::SaveFileKeepsProgress());
    EXPECT_EQ(Saved()[0].numberOfStarsObtainedInEachLevel[0], 3);
}

TEST_F(SaveInBackgroundTest, QuittingWaitsForTheQueuedSaves) {
    FirstRun();
    engine::WriteQueue::Shared().Drain();
    // The worker is held until the quit has begun, so the saves are still queued when it does.
    engine::WriteQueue::Shared().Post("held", []() -> engine::WriteQueue::Completion {
        if (!WaitFor([] { return engine::WriteQueue::Shared().Finishing(); }))
            ADD_FAILURE() << "the quit never began";
        return {};
    });
    SaveStars(0, 2);
    SaveStars(2, 1);
    engine::WriteQueue::Shared().Finish();
    const auto saved = Saved();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].numberOfStarsObtainedInEachLevel[0], 2);
    EXPECT_EQ(saved[0].numberOfStarsObtainedInEachLevel[2], 1);
}

}  // namespace
}  // namespace game
