/*
 * Replaces the global operator new and delete so that their blocks pass through Allocate and
 * Release, which keep a running total of bytes in use. While a meter lives, Allocate also raises
 * the peak, and Peak reports it relative to the total when the meter was made. The counters belong
 * to the process, not to a meter.
 */
#include "tests/engine/serialization/allocation_meter.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

std::size_t inUse = 0;
std::size_t peak = 0;
std::size_t start = 0;
int meters = 0;

void* Allocate(std::size_t size) {
    // operator new must give a non-null pointer even for size 0, where malloc may return null.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) return nullptr;
    // The usable size can be asked for again in Release, so both sides count the same figure
    // without storing it.
    inUse += malloc_usable_size(p);
    if (meters > 0 && inUse > peak) peak = inUse;
    return p;
}

void Release(void* p) {
    if (p == nullptr) return;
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

namespace test {

AllocationMeter::AllocationMeter() {
    ++meters;
    start = inUse;
    peak = inUse;
}

AllocationMeter::~AllocationMeter() {
    --meters;
}

std::size_t AllocationMeter::Peak() const {
    return peak - start;
}

}  // namespace test
