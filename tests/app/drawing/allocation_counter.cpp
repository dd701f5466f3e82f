#include "tests/app/drawing/allocation_counter.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// On only for the thread that asked (background loads and audio run beside it).
thread_local bool counting = false;
std::atomic<long> newCalls{0}, sdlCalls{0};

void* Allocate(std::size_t size) {
    if (counting) ++newCalls;
    return std::malloc(size == 0 ? 1 : size);
}

void* SdlMalloc(size_t size) {
    if (counting) ++sdlCalls;
    return std::malloc(size);
}
void* SdlCalloc(size_t n, size_t size) {
    if (counting) ++sdlCalls;
    return std::calloc(n, size);
}
void* SdlRealloc(void* p, size_t size) {
    if (counting) ++sdlCalls;
    return std::realloc(p, size);
}
void SdlFree(void* p) {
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
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace test {

void SetCounting(bool on) {
    counting = on;
}
void ResetCounts() {
    newCalls = 0;
    sdlCalls = 0;
}
long NewCalls() {
    return newCalls;
}
long SdlCalls() {
    return sdlCalls;
}
void CountSdlAllocations() {
    SDL_SetMemoryFunctions(SdlMalloc, SdlCalloc, SdlRealloc, SdlFree);
}

}  // namespace test
