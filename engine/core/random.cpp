/*
 * Draws every number from one Mersenne Twister, so both Range overloads and value() advance the
 * same sequence, and InitState or SetState redirects them all.
 */
#include "engine/core/random.h"

#include <sstream>

namespace engine {
namespace {
std::mt19937& Source() {
    static std::mt19937 source(Random::kDefaultSeed);
    return source;
}
}  // namespace

void Random::InitState(std::uint32_t seed) {
    Source().seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range returns without drawing, so it does not advance the sequence.
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes its upper bound, hence the minus 1: Range(0, 3) gives 0, 1 or 2.
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Source());
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    return minInclusive + (maxInclusive - minInclusive) * value();
}

float Random::value() {
    return static_cast<float>(Source()() - Source().min()) /
           static_cast<float>(Source().max() - Source().min());
}

std::string Random::State() {
    std::ostringstream out;
    out << Source();
    return out.str();
}

bool Random::SetState(const std::string& state) {
    std::istringstream in(state);
    // Parsed into a separate generator, so bad text leaves the running sequence untouched.
    std::mt19937 read;
    in >> read;
    if (in.fail()) return false;
    Source() = read;
    return true;
}

}  // namespace engine
