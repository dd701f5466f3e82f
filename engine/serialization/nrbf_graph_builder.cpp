/*
 * Collects class layouts and objects under their stream ids, then builds a graph numbered from the
 * root. Until Build runs, the object field of an NrbfReference holds a stream id, not an index, so
 * an object can refer to one that arrives later. Build resolves the ids, leaves out objects the
 * root cannot reach, merges equal layouts and has CheckGraph judge the result. It moves the
 * objects out, so a builder serves for one Build.
 */
#include "engine/serialization/nrbf_graph_builder.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/serialization/nrbf_cursor.h"

namespace engine {
namespace {

// The largest size_t, which no position can reach; it stands for both "not found" and "not
// numbered yet".
constexpr std::size_t unassigned = static_cast<std::size_t>(-1);

// Undoes StreamReference. Both go through uint32_t, so a negative id survives: -1 is stored as
// 4294967295 and comes back as -1.
std::int32_t StreamIdOf(const NrbfReference& reference) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(reference.object));
}

std::vector<NrbfValue>* ChildrenOf(NrbfObject& object) {
    if (auto* instance = std::get_if<NrbfClassObject>(&object)) return &instance->values;
    if (auto* array = std::get_if<NrbfObjectArray>(&object)) return &array->elements;
    return nullptr;
}

// The whole layout as one string, each part length-prefixed: equal keys mean equal layouts.
std::string LayoutKey(const NrbfClass& layout) {
    std::string key;
    // The lengths keep neighbouring parts apart: "ab", "c" gives 2:ab1:c, while "a", "bc" gives
    // 1:a2:bc.
    const auto add = [&key](const std::string& part) {
        key += std::to_string(part.size());
        key += ':';
        key += part;
    };
    add(layout.name);
    add(layout.libraryName);
    for (const auto& member : layout.members) {
        add(member.name);
        key += static_cast<char>(member.type.binaryType);
        key += static_cast<char>(member.type.primitiveType);
        add(member.type.className);
        add(member.type.libraryName);
    }
    return key;
}

}  // namespace

NrbfReference NrbfGraphBuilder::StreamReference(std::int32_t id) {
    return NrbfReference{static_cast<std::size_t>(static_cast<std::uint32_t>(id))};
}

std::size_t NrbfGraphBuilder::AddLayout(NrbfClass layout) {
    layouts.push_back(std::move(layout));
    return layouts.size() - 1;
}

// The three vectors stay in step: one position gives an object, its id and the stream offset used
// in error messages.
void NrbfGraphBuilder::AddObject(std::int32_t id, std::size_t offset, NrbfObject object) {
    objects.push_back(std::move(object));
    ids.push_back(id);
    offsets.push_back(offset);
}

NrbfGraph NrbfGraphBuilder::Build(std::int32_t rootId, std::size_t maxDepth) {
    // Stream id -> position in `objects`, sorted for lookup; an id given twice is an error.
    std::vector<std::pair<std::int32_t, std::size_t>> byId(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) byId[i] = {ids[i], i};
    // Pairs sort by id and then by position, which puts equal ids side by side for the check
    // below.
    std::sort(byId.begin(), byId.end());
    for (std::size_t i = 1; i < byId.size(); ++i) {
        if (byId[i].first == byId[i - 1].first) {
            const std::size_t later = std::max(byId[i].second, byId[i - 1].second);
            NrbfCursor::FailAt(offsets[later],
                               "object id " + std::to_string(byId[i].first) + " is defined twice");
        }
    }
    const auto find = [&](std::int32_t id) {
        // Position 0 is the smallest possible, so the search lands on the entry with this id if
        // there is one.
        auto it = std::lower_bound(byId.begin(), byId.end(), std::pair{id, std::size_t{0}});
        return it != byId.end() && it->first == id ? it->second : unassigned;
    };

    // Breadth-first from the root, numbering objects in the order the writer meets them.
    const std::size_t root = find(rootId);
    if (root == unassigned) {
        NrbfCursor::FailAt(1, "the root object " + std::to_string(rootId) + " is not in the stream");
    }
    std::vector<std::size_t> newIndex(objects.size(), unassigned);
    std::vector<std::size_t> order{root};
    newIndex[root] = 0;
    // order is both the result and the queue, and grows during the loop, so it is walked by index.
    // If the root refers to ids 7 and 3 in turn, they become objects 1 and 2.
    for (std::size_t k = 0; k < order.size(); ++k) {
        auto* children = ChildrenOf(objects[order[k]]);
        if (children == nullptr) continue;
        for (auto& value : *children) {
            auto* reference = std::get_if<NrbfReference>(&value);
            if (reference == nullptr) continue;
            const std::int32_t id = StreamIdOf(*reference);
            const std::size_t target = find(id);
            if (target == unassigned) {
                NrbfCursor::FailAt(offsets[order[k]], "object " + std::to_string(ids[order[k]]) +
                                                          " refers to object " + std::to_string(id) +
                                                          ", which is not in the stream");
            }
            // Numbered when queued, not when visited, so a shared object or a cycle cannot queue
            // an object twice.
            if (newIndex[target] == unassigned) {
                newIndex[target] = order.size();
                order.push_back(target);
            }
            // Replaces the stream id with the final index. Each object is visited once, so no
            // index is mistaken for an id.
            reference->object = newIndex[target];
        }
    }

    // Objects in that order; class layouts in order of first use, equal layouts merged.
    NrbfGraph graph;
    graph.objects.reserve(order.size());
    std::vector<std::size_t> classIndex(layouts.size(), unassigned);
    std::unordered_map<std::string, std::size_t> classesByKey;
    for (const std::size_t k : order) {
        graph.objects.push_back(std::move(objects[k]));
        auto* instance = std::get_if<NrbfClassObject>(&graph.objects.back());
        if (instance == nullptr) continue;
        // classIndex still counts in layouts here; the cached mapping spares building the key
        // again for each instance.
        std::size_t& mapped = classIndex[instance->classIndex];
        if (mapped == unassigned) {
            const NrbfClass& layout = layouts[instance->classIndex];
            // The value offered is the index AddClass is about to return. If an equal layout is
            // already there, emplace keeps the old entry and its index is used.
            const auto [it, added] = classesByKey.emplace(LayoutKey(layout), graph.classes.size());
            if (added) graph.AddClass(layout);
            mapped = it->second;
        }
        instance->classIndex = mapped;
    }
    graph.root = 0;

    if (auto fault = CheckGraph(graph, maxDepth)) {
        // The fault carries a new index; order leads back to the collected position, and so to the
        // stream id and offset.
        const std::size_t k = order[fault->object];
        NrbfCursor::FailAt(offsets[k], "object " + std::to_string(ids[k]) + ": " + fault->message);
    }
    return graph;
}

}  // namespace engine
