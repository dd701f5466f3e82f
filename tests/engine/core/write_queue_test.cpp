// The storage write queue: jobs run in order off the frame thread, a queued job is replaced by a
// newer one of its key, completions come back on the frame thread, and finishing waits for all.
#include "engine/core/write_queue.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/platform.h"
#include "tests/support/held_worker.h"
#include "tests/support/wait_for.h"

namespace engine {
namespace {

class WriteQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!platform::kWorkerThreads) GTEST_SKIP() << "no worker threads in this build";
        queue.SetBackground(true);
    }
    /// A job that notes `what` on the worker and `what` + " done" on the frame thread.
    WriteQueue::Job Note(std::string what) {
        return [this, what]() -> WriteQueue::Completion {
            ranOn.push_back(std::this_thread::get_id());
            ran.push_back(what);
            return [this, what] { completed.push_back(what + " done"); };
        };
    }

    WriteQueue queue;
    std::vector<std::string> ran;
    std::vector<std::thread::id> ranOn;
    std::vector<std::string> completed;
};

TEST_F(WriteQueueTest, JobsRunOffThePostingThreadInOrderAndANewerJobReplacesAQueuedOneOfItsKey) {
    HeldWorker blocker(queue);
    queue.Post("save", Note("save 1"));
    queue.Post("prefs", Note("prefs 1"));
    queue.Post("save", Note("save 2"));  // replaces save 1, which has not started
    queue.Post("save", Note("save 3"));
    EXPECT_TRUE(ran.empty()) << "a post waited for its job";
    EXPECT_EQ(queue.Pending(), 3);  // the held job and two keys
    blocker.Release();
    queue.Drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"save 3", "prefs 1"}));
    for (auto id : ranOn) EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(completed, (std::vector<std::string>{"save 3 done", "prefs 1 done"}));
    EXPECT_EQ(queue.Pending(), 0);
}

TEST_F(WriteQueueTest, AJobPostedWhileOneOfItsKeyRunsRunsAfterIt) {
    std::promise<void> started, release;
    queue.Post("save", [&]() -> WriteQueue::Completion {
        started.set_value();
        release.get_future().wait();
        ran.push_back("save 1");
        return {};
    });
    started.get_future().wait();
    queue.Post("save", Note("save 2"));  // save 1 is running: it cannot be replaced, only followed
    release.set_value();
    queue.Drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"save 1", "save 2"}));
}

TEST_F(WriteQueueTest, CompletionsWaitForTheFrameThread) {
    queue.Post("save", Note("save"));
    {
        // Drain without its completions: the job has run once a second post has.
        // The job owns its promise: it may still be inside set_value when the wait returns.
        auto after = std::make_shared<std::promise<void>>();
        std::future<void> done = after->get_future();
        queue.Post("marker", [after]() -> WriteQueue::Completion {
            after->set_value();
            return {};
        });
        done.wait();
    }
    EXPECT_EQ(ran, std::vector<std::string>{"save"});
    EXPECT_TRUE(completed.empty()) << "a completion ran on the worker";
    queue.RunCompletions();
    EXPECT_EQ(completed, std::vector<std::string>{"save done"});
}

TEST_F(WriteQueueTest, FinishingWaitsForEveryQueuedJobAndLaterJobsRunAtOnce) {
    // The first job holds the worker until the finish has begun, so the others are still queued
    // when it does: a finish that dropped or abandoned them would leave them unrun.
    queue.Post("first", [this]() -> WriteQueue::Completion {
        if (!WaitFor([this] { return queue.Finishing(); })) ADD_FAILURE() << "the finish never began";
        ran.push_back("first");
        return {};
    });
    queue.Post("save", Note("save"));
    queue.Post("prefs", Note("prefs"));
    queue.Finish();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "save", "prefs"}));
    EXPECT_EQ(completed, (std::vector<std::string>{"save done", "prefs done"}));
    EXPECT_FALSE(queue.Background());
    queue.Post("late", Note("late"));
    EXPECT_EQ(ran.back(), "late");
    EXPECT_EQ(ranOn.back(), std::this_thread::get_id());
    EXPECT_EQ(completed.back(), "late done");
}

TEST_F(WriteQueueTest, DestroyingTheQueueWaitsForItsJobs) {
    auto owned = std::make_unique<WriteQueue>();
    owned->SetBackground(true);
    WriteQueue* q = owned.get();
    bool second = false;
    owned->Post("first", [q]() -> WriteQueue::Completion {
        if (!WaitFor([q] { return q->Finishing(); })) ADD_FAILURE() << "the queue's destruction never began";
        return {};
    });
    owned->Post("second", [&]() -> WriteQueue::Completion {
        second = true;
        return {};
    });
    owned.reset();
    EXPECT_TRUE(second);
}

TEST(WriteQueueSync, WithoutTheBackgroundAJobAndItsCompletionRunInsidePost) {
    WriteQueue queue;
    std::vector<std::string> seen;
    queue.Post("save", [&]() -> WriteQueue::Completion {
        seen.push_back("job");
        return [&] { seen.push_back("completion"); };
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"job", "completion"}));
    EXPECT_EQ(queue.Pending(), 0);
}

}  // namespace
}  // namespace engine
