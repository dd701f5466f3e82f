/*
 * Notes the heap bytes in use, watches the peak until destruction, and reports the excess, or zero
 * when there is none.
 */
#include "tests/engine/serialization/allocation_meter.h"

#include "tests/support/heap_hooks.h"

namespace test {

AllocationMeter::AllocationMeter() : start_(heap::BytesInUse()) {
    heap::OpenPeakWatch();
}

AllocationMeter::~AllocationMeter() {
    heap::ClosePeakWatch();
}

std::size_t AllocationMeter::Peak() const {
    const std::size_t peak = heap::PeakBytes();
    return peak > start_ ? peak - start_ : 0;
}

}  // namespace test
