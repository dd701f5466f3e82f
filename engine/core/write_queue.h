#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

/// File writes that a frame must not wait for (the save file, the preference store), run one at a
/// time on a worker thread in the order they were posted. A job posted under a key replaces a job
/// of that key that has not started yet: it carries the newer state, so the older one is needless,
/// and a newer state is never followed by an older one. What a job finds out (a failed write) it
/// hands back as a completion, run on the frame thread at the start of a later frame or by Drain.
///
/// Off the worker (the default, and always where there are no worker threads) a job runs inside
/// Post and its completion at once, as a plain synchronous write.
class WriteQueue {
  public:
    /// What a job hands back to the frame thread; may be empty.
    using Completion = std::function<void()>;
    using Job = std::function<Completion()>;

    /// The queue the game's storage writes through.
    static WriteQueue& Shared();

    WriteQueue() = default;
    /// Waits for every job posted (see Finish).
    ~WriteQueue();
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    /// Runs later jobs on the worker thread (true) or inside Post (false, after waiting for the
    /// jobs already queued). Ignored where there are no worker threads.
    void SetBackground(bool on);
    /// True while jobs run on the worker thread.
    bool Background() const;

    /// Queues `job` under `key`, replacing a job of that key that has not started yet.
    void Post(const std::string& key, Job job);
    /// Waits until every job posted so far has run, then runs their completions.
    void Drain();
    /// Runs the completions of the jobs that have finished (the frame thread, once a frame).
    void RunCompletions();
    /// Waits for every job posted and stops the worker; later jobs run inside Post. What a quit
    /// calls, so that what it leaves on disk is the last state posted.
    void Finish();
    /// True once Finish has begun: the jobs still queued are being waited for.
    bool Finishing() const;
    /// Jobs posted and not finished yet (queued or running).
    int Pending() const;

  private:
    struct Entry {
        std::string key;
        Job job;
    };
    void Work();
    void StopWorker(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Entry> queued_;
    std::vector<Completion> done_;
    std::thread worker_;
    bool background_ = false;
    bool running_ = false;  // the worker is inside a job
    bool stopping_ = false;
    bool finishing_ = false;
};

}  // namespace engine
