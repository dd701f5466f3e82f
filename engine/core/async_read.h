#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace engine {

struct SceneData;

/// A scene file being read on a worker thread (engine-private).
struct AsyncRead {
    std::thread worker;
    std::atomic<bool> ready{false};
    std::shared_ptr<const SceneData> data;
    std::string error;
    ~AsyncRead() {
        if (worker.joinable()) worker.join();
    }
};

}  // namespace engine
