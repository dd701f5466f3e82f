#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/serialization/nrbf_graph.h"

namespace engine {

/// Collects the objects of a stream as the reader meets them, keyed by their ids in the stream,
/// and turns them into an NrbfGraph once the stream has ended: references resolved, objects in the
/// order the writer would meet them, equal class layouts merged, unreachable objects left out.
class NrbfGraphBuilder {
  public:
    /// A reference that still holds stream id `id`; Build replaces it by an object index.
    static NrbfReference StreamReference(std::int32_t id);

    /// Keeps a class layout and returns its index (what NrbfClassObject::classIndex holds until Build).
    std::size_t AddLayout(NrbfClass layout);
    /// The layout at `index`; stays valid while more layouts are added.
    const NrbfClass& Layout(std::size_t index) const { return layouts[index]; }
    /// Keeps object `id`, whose record began at `offset`.
    void AddObject(std::int32_t id, std::size_t offset, NrbfObject object);

    /// The graph rooted at `rootId`; throws NrbfFault for ids defined twice, references to ids that
    /// are not in the stream, and graphs that fail CheckGraph with `maxDepth`.
    NrbfGraph Build(std::int32_t rootId, std::size_t maxDepth);

  private:
    std::deque<NrbfClass> layouts;
    std::vector<NrbfObject> objects;
    std::vector<std::int32_t> ids;
    std::vector<std::size_t> offsets;
};

}  // namespace engine
