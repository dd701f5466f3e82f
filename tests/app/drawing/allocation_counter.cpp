/*
 * Keeps two tallies behind one per-thread switch: operator new calls, held by the heap hooks, and
 * SDL allocations, counted in wrappers handed to SDL.
 */
#include "tests/app/drawing/allocation_counter.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>

#include "tests/support/heap_hooks.h"

namespace {

// On only for the thread that asked, as operator new's count is.
thread_local bool counting = false;
// Shared by every thread that has counting on, hence atomic.
std::atomic<long> sdlCalls{0};

void* SdlMalloc(size_t size) {
    if (counting) ++sdlCalls;
    return std::malloc(size);
}
void* SdlCalloc(size_t n, size_t size) {
    if (counting) ++sdlCalls;
    return std::calloc(n, size);
}
// Counts one per call, even when the block is resized in place.
void* SdlRealloc(void* p, size_t size) {
    if (counting) ++sdlCalls;
    return std::realloc(p, size);
}
void SdlFree(void* p) {
    std::free(p);
}

}  // namespace

namespace test {

void SetCounting(bool on) {
    counting = on;
    heap::CountCallsOnThisThread(on);
}
void ResetCounts() {
    heap::ResetCalls();
    sdlCalls = 0;
}
long NewCalls() {
    return heap::Calls();
}
long SdlCalls() {
    return sdlCalls;
}
// Until this runs, SdlCalls stays at zero.
void CountSdlAllocations() {
    SDL_SetMemoryFunctions(SdlMalloc, SdlCalloc, SdlRealloc, SdlFree);
}

}  // namespace test
