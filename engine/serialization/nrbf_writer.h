#pragma once

#include <cstdint>
#include <vector>

#include "engine/serialization/nrbf_graph.h"
#include "engine/serialization/nrbf_result.h"

namespace engine {

/// Writes an object graph as a binary object stream, record for record as the .NET runtime's
/// binary formatter writes the same graph: header, root first, then objects breadth-first in the
/// order they are met, ids given in that order (libraries take ids from the same count), a class's
/// full layout the first time it is met and ClassWithId after, strings inline where first met.
class NrbfWriter {
  public:
    /// The bytes of the stream, or why the graph cannot be written (it fails CheckGraph, or an
    /// array or string is too long for the format). Objects not reachable from the root are left out.
    static NrbfResult<std::vector<std::uint8_t>> Write(const NrbfGraph& graph);
};

}  // namespace engine
