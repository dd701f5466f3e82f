#pragma once

#include <cstddef>

namespace app {

/// Writes all `size` bytes to `fd`, going on after interruptions; false when the other end is gone.
bool WriteAll(int fd, const void* data, std::size_t size);
/// Reads exactly `size` bytes from `fd`, going on after interruptions; false at an early end.
bool ReadAll(int fd, void* data, std::size_t size);

}  // namespace app
