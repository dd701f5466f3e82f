#pragma once
// Holds the storage worker inside a job until released, so that writes posted meanwhile queue
// behind it.
#include <future>

#include "engine/core/write_queue.h"

class HeldWorker {
  public:
    HeldWorker() {
        engine::WriteQueue::Shared().Post("held", [this]() -> engine::WriteQueue::Completion {
            started_.set_value();
            release_.get_future().wait();
            return {};
        });
        started_.get_future().wait();
    }
    ~HeldWorker() { Release(); }
    HeldWorker(const HeldWorker&) = delete;
    HeldWorker& operator=(const HeldWorker&) = delete;
    void Release() {
        if (!released_) release_.set_value();
        released_ = true;
    }

  private:
    std::promise<void> started_;
    std::promise<void> release_;
    bool released_ = false;
};
