#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/serialization/nrbf_graph.h"
#include "engine/serialization/nrbf_result.h"

namespace engine {

/// Bounds that a stream must keep to be read.
struct NrbfReadLimits {
    /// The longest chain of objects from the root, which also bounds how deeply records may nest.
    std::size_t maxDepth = 64;
    /// The most member values and object-array elements in all (a run of nulls counts each null);
    /// 0 means the stream's size in bytes plus extraValues.
    std::size_t maxValues = 0;

    /// What maxValues 0 allows beyond one value per byte: every value but a null in a run takes a
    /// byte at least, so this bounds what runs of nulls can make the reader allocate.
    static constexpr std::size_t extraValues = 1024;

    /// The values allowed in a stream of `streamSize` bytes.
    std::size_t ValueBudget(std::size_t streamSize) const {
        return maxValues != 0 ? maxValues : streamSize + extraValues;
    }
};

/// Reads a binary object stream into an NrbfGraph. It accepts any stream of such a graph: records
/// in any order with references forward and back, classes with or without member types, system
/// classes, inline objects, null runs in arrays. It builds nothing but the graph's own types, checks
/// every length and count against the bytes left before it allocates, and reports a malformed
/// stream, a dangling reference, a cycle or a broken limit as an error, never by throwing.
/// Multi-dimensional and offset arrays, and remoting method records, are refused.
class NrbfReader {
  public:
    /// A reader that holds streams to `limits`.
    explicit NrbfReader(NrbfReadLimits limits_ = {}) : limits(limits_) {}

    /// The graph in `bytes`, which must hold one whole stream and nothing after it.
    NrbfResult<NrbfGraph> Read(std::span<const std::uint8_t> bytes) const;

  private:
    NrbfReadLimits limits;
};

}  // namespace engine
