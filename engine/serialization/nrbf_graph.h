#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/serialization/nrbf_types.h"

namespace engine {

/// One member of a class layout.
struct NrbfMember {
    /// The member's name as the stream spells it.
    std::string name;
    /// Its declared type.
    NrbfType type;
    bool operator==(const NrbfMember&) const = default;
};

/// A class layout: its name, its library and its members in stream order.
struct NrbfClass {
    /// The full class name ("Outer+Nested" for a nested class).
    std::string name;
    /// The library (assembly) that defines the class; empty for the runtime's own classes.
    std::string libraryName;
    /// The members in the order their values appear.
    std::vector<NrbfMember> members;
    bool operator==(const NrbfClass&) const = default;
};

/// An absent object.
struct NrbfNull {
    bool operator==(const NrbfNull&) const = default;
};

/// A reference to another object of the same graph.
struct NrbfReference {
    /// Index into NrbfGraph::objects.
    std::size_t object = 0;
    bool operator==(const NrbfReference&) const = default;
};

/// A member value or an array element.
using NrbfValue = std::variant<NrbfNull, NrbfPrimitive, NrbfReference>;

/// A string object; two references to one string object share it.
struct NrbfString {
    /// The text as UTF-8 bytes.
    std::string value;
    bool operator==(const NrbfString&) const = default;
};

/// An instance of a class of the graph.
struct NrbfClassObject {
    /// Index into NrbfGraph::classes.
    std::size_t classIndex = 0;
    /// One value per member of the class, in member order.
    std::vector<NrbfValue> values;
    bool operator==(const NrbfClassObject&) const = default;
};

/// A single-dimension, zero-based array of primitives.
struct NrbfPrimitiveArray {
    /// The elements; their vector type gives the element type.
    NrbfPrimitiveValues values;
    bool operator==(const NrbfPrimitiveArray&) const = default;
};

/// A single-dimension, zero-based array of anything but primitives.
struct NrbfObjectArray {
    /// The declared element type; never Primitive.
    NrbfType elementType;
    /// The elements: nulls, references, and boxed primitives when the element type is Object.
    std::vector<NrbfValue> elements;
    bool operator==(const NrbfObjectArray&) const = default;
};

/// Anything that a reference can point at.
using NrbfObject = std::variant<NrbfString, NrbfClassObject, NrbfPrimitiveArray, NrbfObjectArray>;

/// The object graph that one stream holds: class layouts, objects and the root.
/// References are indexes, so objects may be shared; cycles are not allowed.
struct NrbfGraph {
    /// The class layouts that class objects refer to.
    std::vector<NrbfClass> classes;
    /// Every object; the reader gives them in the order the writer meets them, root first.
    std::vector<NrbfObject> objects;
    /// Index of the root object.
    std::size_t root = 0;
    bool operator==(const NrbfGraph&) const = default;

    /// Adds a class layout and returns its index.
    std::size_t AddClass(NrbfClass layout);
    /// Adds an object and returns a reference to it.
    NrbfReference AddObject(NrbfObject object);
    /// The object that `reference` points at, or nullptr if it points nowhere or at another kind.
    template <class T>
    const T* Get(const NrbfReference& reference) const {
        if (reference.object >= objects.size()) return nullptr;
        return std::get_if<T>(&objects[reference.object]);
    }
};

/// A fault in a graph, with the object where it is.
struct NrbfGraphFault {
    /// Index of the object at fault.
    std::size_t object = 0;
    /// What is wrong with it, without naming it.
    std::string message;
};

/// Why `value` cannot be written (a Char that is half a surrogate pair, a Decimal whose text is
/// not a number, a DateTime past the year 9999), or nothing when it can.
std::optional<std::string> CheckPrimitive(const NrbfPrimitive& value);

/// Checks what both the writer and the reader need: valid indexes, values that fit their declared
/// types, primitive values that can be written, no cycle among the objects reachable from the root,
/// and no chain from the root longer than `maxDepth` objects. Returns the first fault found.
std::optional<NrbfGraphFault> CheckGraph(const NrbfGraph& graph, std::size_t maxDepth);

}  // namespace engine
