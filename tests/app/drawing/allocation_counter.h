#pragma once

namespace test {

/// Counts heap allocations made on the calling thread while counting is on: calls of operator
/// new, and of SDL's allocator once CountSdlAllocations has routed it here.
void SetCounting(bool on);
/// Sets both counts to zero.
void ResetCounts();
/// Calls of operator new (every form) while counting was on.
long NewCalls();
/// Calls of SDL_malloc, SDL_calloc and SDL_realloc while counting was on.
long SdlCalls();
/// Routes SDL's allocator through the counter (the C library's allocator underneath, so memory
/// SDL took before stays valid).
void CountSdlAllocations();

}  // namespace test
