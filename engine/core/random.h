#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace engine {

/// The game's seedable random source (one per engine; `--seed` fixes it for repeatable runs).
class Random {
  public:
    /// The seed the sequence starts from when nothing restarts it.
    static constexpr std::uint32_t kDefaultSeed = 12345u;
    /// Restarts the sequence from `seed`.
    static void InitState(std::uint32_t seed);
    /// An integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    /// A float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    /// A float in [0, 1].
    static float value();
    /// The whole state of the sequence as text, to go on later from the same point.
    static std::string State();
    /// Goes on from a state State() gave; false (nothing changed) for text that is not one.
    static bool SetState(const std::string& state);
};

}  // namespace engine
