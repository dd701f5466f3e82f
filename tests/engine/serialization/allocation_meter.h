#pragma once

#include <cstddef>

namespace test {

/// Measures the heap in use while it lives: the peak number of bytes allocated above what was in
/// use when it was made. Counts every operator new in the process (tests run on one thread).
class AllocationMeter {
  public:
    AllocationMeter();
    ~AllocationMeter();
    AllocationMeter(const AllocationMeter&) = delete;
    AllocationMeter& operator=(const AllocationMeter&) = delete;

    /// The highest heap use so far, in bytes above the start.
    std::size_t Peak() const;

  private:
    std::size_t start_;
};

}  // namespace test
