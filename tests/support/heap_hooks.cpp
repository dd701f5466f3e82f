/*
 * Replaces the global operator new and delete to measure heap use. Allocate and Release do the
 * work over malloc and free and keep the shared atomic counters, which the test::heap functions
 * reset and read. Only the throwing forms turn a null into bad_alloc.
 */
#include "tests/support/heap_hooks.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Counting is asked for by one thread (background loads and audio run beside it).
thread_local bool countCalls = false;
std::atomic<long> calls{0};
std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};
std::atomic<int> watches{0};

void* Allocate(std::size_t size) {
    // malloc(0) may return null, which would pass for a failed allocation.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) return nullptr;
    if (countCalls) ++calls;
    const std::size_t now = inUse += malloc_usable_size(p);
    if (watches.load(std::memory_order_relaxed) > 0) {
        std::size_t seen = peak.load(std::memory_order_relaxed);
        // A failed exchange reloads seen: with now 80, if another thread lifts peak from 50 to 90,
        // the loop ends and 90 stays.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
    }
    return p;
}

void Release(void* p) {
    if (p == nullptr) return;
    // Measured before the free, while the block is still valid; it takes off what Allocate added.
    inUse -= malloc_usable_size(p);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Release(p);
}

namespace test::heap {

void CountCallsOnThisThread(bool on) {
    countCalls = on;
}
long Calls() {
    return calls;
}
void ResetCalls() {
    calls = 0;
}
std::size_t BytesInUse() {
    return inUse;
}
void OpenPeakWatch() {
    // Watches share one mark: with peak 500 and 200 in use, a second watch drops it to 200 for
    // both.
    peak = inUse.load();
    ++watches;
}
void ClosePeakWatch() {
    --watches;
}
std::size_t PeakBytes() {
    return peak;
}

}  // namespace test::heap
