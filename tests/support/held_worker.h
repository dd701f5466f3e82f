#pragma once
// Holds a write queue's worker (the storage worker unless told) inside a job until released, so that writes
// posted meanwhile queue behind it.
#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "engine/core/write_queue.h"
#include "tests/support/wait_for.h"

class HeldWorker {
  public:
    // The job owns what it waits on: it may still be on its way into the wait, or out of it, when
    // this object is gone.
    explicit HeldWorker(engine::WriteQueue& queue = engine::WriteQueue::Shared()) {
        auto started = std::make_shared<std::promise<void>>();
        std::future<void> up = started->get_future();
        std::shared_future<void> release = release_.get_future().share();
        queue.Post("held", [started, release]() -> engine::WriteQueue::Completion {
            started->set_value();
            release.wait();
            return {};
        });
        if (up.wait_for(kThreadWaitLimit) != std::future_status::ready)
            ADD_FAILURE() << "the worker never started the held job";
    }
    ~HeldWorker() { Release(); }
    HeldWorker(const HeldWorker&) = delete;
    HeldWorker& operator=(const HeldWorker&) = delete;
    void Release() {
        if (!released_) release_.set_value();
        released_ = true;
    }

  private:
    std::promise<void> release_;
    bool released_ = false;
};
