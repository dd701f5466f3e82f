#pragma once
// Waits for another thread (the storage worker) to reach a point, with a deadline: a test whose
// worker never gets there fails with its own message instead of hanging until the test runner
// gives up on it.
#include <chrono>
#include <thread>

/// How long a test waits for another thread at most: far beyond any loaded machine's delay.
inline constexpr std::chrono::seconds kThreadWaitLimit{30};

/// Yields until `done()` holds; false when it still did not after `limit`.
template <class Done>
[[nodiscard]] bool WaitFor(Done done, std::chrono::steady_clock::duration limit = kThreadWaitLimit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::yield();
    }
    return true;
}
