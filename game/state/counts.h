#pragma once

#include <limits>

namespace game {

/// `a + b`, held at the ends of int instead of overflowing: a coin balance or an experience level
/// read from the preference store can be anything an int holds.
inline int SaturatingAdd(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

}  // namespace game
