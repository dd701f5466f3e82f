#include "engine/core/random.h"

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
    if (maxExclusive <= minInclusive) return minInclusive;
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

}  // namespace engine
