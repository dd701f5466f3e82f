#pragma once

#include <cstddef>

// The test program's own global operator new and delete (every form), on the C library's
// allocator, with two measures on top: calls made on one thread while it counts, and the bytes in
// use with their peak. A test program links tests/support/heap_hooks.cpp to have them.
namespace test::heap {

/// Counts the calls of operator new made on the calling thread while on.
void CountCallsOnThisThread(bool on);
/// Calls counted since the last reset, on every thread that counted.
long Calls();
void ResetCalls();

/// Bytes the heap holds for operator new now (usable sizes).
std::size_t BytesInUse();
/// While at least one watch is open, the highest BytesInUse is kept; opening a watch lowers that
/// mark to the bytes in use now.
void OpenPeakWatch();
void ClosePeakWatch();
std::size_t PeakBytes();

}  // namespace test::heap
