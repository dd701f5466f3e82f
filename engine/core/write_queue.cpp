/*
 * Moves jobs from the frame thread to one worker and their completions back. Post fills queued_,
 * Work runs the front entry and puts its completion in done_, and RunCompletions empties that on
 * the calling thread. One mutex guards the shared state and is released around jobs and
 * completions, so these may call the queue themselves. The single condition variable wakes both
 * the worker and a waiting Drain.
 */
#include "engine/core/write_queue.h"

#include "engine/platform/platform.h"

namespace engine {

WriteQueue& WriteQueue::Shared() {
    static WriteQueue queue;
    return queue;
}

WriteQueue::~WriteQueue() {
    Finish();
}

bool WriteQueue::Background() const {
    std::lock_guard lock(mutex_);
    return background_;
}

bool WriteQueue::Finishing() const {
    std::lock_guard lock(mutex_);
    return finishing_;
}

int WriteQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queued_.size()) + (running_ ? 1 : 0);
}

void WriteQueue::SetBackground(bool on) {
    if (!platform::kWorkerThreads) on = false;
    std::unique_lock lock(mutex_);
    if (on == background_) return;
    if (!on) {
        StopWorker(lock);
        lock.unlock();
        RunCompletions();
        return;
    }
    background_ = true;
    // A new worker starts with clean flags; left set, stopping_ would end it as soon as the queue
    // was empty.
    finishing_ = false;
    stopping_ = false;
    worker_ = std::thread([this] { Work(); });
}

void WriteQueue::Post(const std::string& key, Job job) {
    std::unique_lock lock(mutex_);
    if (!background_) {
        lock.unlock();
        Completion then = job();
        if (then) then();
        return;
    }
    for (Entry& e : queued_) {
        if (e.key == key) {
            // The newer job takes over the older one's place in line. A job already running has
            // left queued_, so a post under its key is queued behind it.
            e.job = std::move(job);
            return;
        }
    }
    queued_.push_back({key, std::move(job)});
    changed_.notify_all();
}

void WriteQueue::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queued_.empty(); });
        // Stopping still runs what is queued: a quit waits for it.
        if (queued_.empty()) return;
        Entry e = std::move(queued_.front());
        queued_.pop_front();
        // Set under the same lock as the pop, so Pending and Drain never see the job as neither
        // queued nor running.
        running_ = true;
        lock.unlock();
        Completion then = e.job();
        lock.lock();
        running_ = false;
        if (then) done_.push_back(std::move(then));
        changed_.notify_all();
    }
}

void WriteQueue::Drain() {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return queued_.empty() && !running_; });
    }
    RunCompletions();
}

void WriteQueue::RunCompletions() {
    // Once a frame: nothing is allocated while nothing has finished.
    std::vector<Completion> ready;
    {
        std::lock_guard lock(mutex_);
        if (done_.empty()) return;
        // Taking the list in one swap lets completions run unlocked; what finishes meanwhile waits
        // for the next call.
        ready.swap(done_);
    }
    for (Completion& then : ready) then();
}

// Expects the lock held and returns with it held. It is released for the join because the worker
// needs the mutex to finish its remaining jobs. Without a worker it does nothing, so a second
// Finish is harmless.
void WriteQueue::StopWorker(std::unique_lock<std::mutex>& lock) {
    if (!worker_.joinable()) return;
    finishing_ = true;
    stopping_ = true;
    changed_.notify_all();
    lock.unlock();
    worker_.join();
    lock.lock();
    worker_ = std::thread();
    background_ = false;
    stopping_ = false;
}

void WriteQueue::Finish() {
    {
        std::unique_lock lock(mutex_);
        StopWorker(lock);
    }
    RunCompletions();
}

}  // namespace engine
