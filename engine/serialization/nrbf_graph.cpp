/*
 * Validates an object graph whose objects refer to each other by index, and appends classes and
 * objects to it. CheckGraph tests the root index, then every object with its class, types, values
 * and reference targets, and last the shape. That order matters, because CheckShape follows
 * references without testing their range. The inner checks return a message or nothing, and their
 * callers put the member, element or class in front of it.
 */
#include "engine/serialization/nrbf_graph.h"

#include <algorithm>
#include <utility>

namespace engine {
namespace {

// The largest tick count a date can have (the last tick of the year 9999).
constexpr std::uint64_t maxDateTicks = 3155378975999999999ull;
// Keeps the low 62 bits, which hold the ticks; the top two bits must not take part in the range
// comparison.
constexpr std::uint64_t dateTicksMask = (1ull << 62) - 1;
// The longest text of a decimal ("-0.0000000000000000000000000001" and the like), with room to spare.
constexpr std::size_t maxDecimalText = 40;

// Accepts an optional minus, one or more digits, and optionally a point with one or more digits
// after it. "-0.5" passes; "5.", ".5" and "+1" do not.
bool IsDecimalText(const std::string& text) {
    if (text.empty() || text.size() > maxDecimalText) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    // Advances the shared index i over a run of digits and tells whether there was at least one.
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i > start;
    };
    if (!digits()) return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    // Leftover characters mean a malformed text: "1e3" stops at index 1 of 3 and is refused.
    return i == text.size();
}

// Checks a type on its own, without looking at any value: its codes must be known, and a class
// type must carry the names that identify it. The message is a noun phrase, to follow "has" or
// "have" in the callers.
std::optional<std::string> CheckType(const NrbfType& type) {
    if (!IsBinaryTypeCode(static_cast<std::uint8_t>(type.binaryType))) return "an unknown binary type";
    switch (type.binaryType) {
        case NrbfBinaryType::Primitive:
        case NrbfBinaryType::PrimitiveArray:
            if (!IsPrimitiveTypeCode(static_cast<std::uint8_t>(type.primitiveType))) {
                return "an unknown primitive type";
            }
            break;
        case NrbfBinaryType::SystemClass:
            if (type.className.empty()) return "a system class without a name";
            break;
        case NrbfBinaryType::Class:
            if (type.className.empty() || type.libraryName.empty())
                return "a class without a name or library";
            break;
        default:
            break;
    }
    return std::nullopt;
}

// Members declared as a class may hold anything: an instance of a subclass, an array, or, for an
// interface type, a string or a boxed primitive.
bool HoldsAnything(const NrbfType& type) {
    return type.binaryType == NrbfBinaryType::Object || type.binaryType == NrbfBinaryType::SystemClass ||
           type.binaryType == NrbfBinaryType::Class;
}

// Sorts by the kind of value first: primitive, then reference, then null. A primitive fits a slot
// of exactly its own primitive type, or any slot that HoldsAnything accepts. Messages start with a
// verb, so the caller can put the member or element in front.
std::optional<std::string> CheckValue(const NrbfGraph& graph, const NrbfType& type, const NrbfValue& value) {
    if (const auto* p = std::get_if<NrbfPrimitive>(&value)) {
        if (type.binaryType == NrbfBinaryType::Primitive && PrimitiveTypeOf(*p) != type.primitiveType) {
            return std::string("holds a ") + PrimitiveTypeName(PrimitiveTypeOf(*p)) + ", declared " +
                   type.Describe();
        }
        if (type.binaryType != NrbfBinaryType::Primitive && !HoldsAnything(type)) {
            return std::string("holds a primitive ") + PrimitiveTypeName(PrimitiveTypeOf(*p)) +
                   ", declared " + type.Describe();
        }
        return CheckPrimitive(*p);
    }
    if (type.binaryType == NrbfBinaryType::Primitive)
        return "holds no primitive, declared " + type.Describe();
    const auto* reference = std::get_if<NrbfReference>(&value);
    if (reference == nullptr) return std::nullopt;  // null fits any declared type but Primitive
    // This must come before the target is looked up, and CheckShape later relies on it for its own
    // indexing.
    if (reference->object >= graph.objects.size()) {
        return "refers to an object that is not in the graph";
    }
    const NrbfObject& target = graph.objects[reference->object];
    // Stays true for the types left to the default case, Object, SystemClass and Class, so the
    // target's class is not compared with the declared name.
    bool fits = true;
    switch (type.binaryType) {
        case NrbfBinaryType::String:
            fits = std::holds_alternative<NrbfString>(target);
            break;
        case NrbfBinaryType::ObjectArray:
            fits = std::holds_alternative<NrbfObjectArray>(target);
            break;
        // A string array has no object kind of its own: it is an NrbfObjectArray whose element
        // type is String.
        case NrbfBinaryType::StringArray: {
            const auto* array = std::get_if<NrbfObjectArray>(&target);
            fits = array != nullptr && array->elementType.binaryType == NrbfBinaryType::String;
            break;
        }
        case NrbfBinaryType::PrimitiveArray: {
            const auto* array = std::get_if<NrbfPrimitiveArray>(&target);
            fits = array != nullptr && PrimitiveTypeOf(array->values) == type.primitiveType;
            break;
        }
        default:
            break;
    }
    if (!fits) return "refers to an object that is no " + type.Describe();
    return std::nullopt;
}

std::optional<std::string> CheckClass(const NrbfClass& layout) {
    if (layout.name.empty()) return "a class has no name";
    for (const auto& member : layout.members) {
        if (auto fault = CheckType(member.type)) return "member \"" + member.name + "\" has " + *fault;
    }
    return std::nullopt;
}

std::optional<std::string> CheckObject(const NrbfGraph& graph, const NrbfObject& object) {
    if (const auto* instance = std::get_if<NrbfClassObject>(&object)) {
        if (instance->classIndex >= graph.classes.size()) return "its class is not in the graph";
        const NrbfClass& layout = graph.classes[instance->classIndex];
        if (auto fault = CheckClass(layout)) return "class \"" + layout.name + "\": " + *fault;
        // The loop below uses one index for both the values and the members, so their counts must
        // agree first.
        if (instance->values.size() != layout.members.size()) {
            return "it has " + std::to_string(instance->values.size()) + " values for the " +
                   std::to_string(layout.members.size()) + " members of \"" + layout.name + "\"";
        }
        for (std::size_t i = 0; i < instance->values.size(); ++i) {
            if (auto fault = CheckValue(graph, layout.members[i].type, instance->values[i])) {
                return "member \"" + layout.members[i].name + "\" of \"" + layout.name + "\" " + *fault;
            }
        }
    } else if (const auto* primitives = std::get_if<NrbfPrimitiveArray>(&object)) {
        // Declared outside the visitor, because the lambda returns nothing; its return only ends
        // the loop at the first bad element.
        std::optional<std::string> fault;
        std::visit(
            [&](const auto& elements) {
                for (const auto& element : elements) {
                    if ((fault = CheckPrimitive(NrbfPrimitive(element)))) return;
                }
            },
            primitives->values);
        return fault;
    } else if (const auto* array = std::get_if<NrbfObjectArray>(&object)) {
        if (auto fault = CheckType(array->elementType)) return "its elements have " + *fault;
        // Primitive elements belong in NrbfPrimitiveArray, where the vector's type gives the
        // element type.
        if (array->elementType.binaryType == NrbfBinaryType::Primitive) {
            return "an object array cannot have primitive elements";
        }
        for (std::size_t i = 0; i < array->elements.size(); ++i) {
            if (auto fault = CheckValue(graph, array->elementType, array->elements[i])) {
                return "element " + std::to_string(i) + " " + *fault;
            }
        }
    }
    return std::nullopt;
}

// The values through which an object can refer to others. Strings and primitive arrays give
// nullptr and are the leaves of the walk.
const std::vector<NrbfValue>* ChildrenOf(const NrbfObject& object) {
    if (const auto* instance = std::get_if<NrbfClassObject>(&object)) return &instance->values;
    if (const auto* array = std::get_if<NrbfObjectArray>(&object)) return &array->elements;
    return nullptr;
}

// Depth-first walk from the root without recursion: finds cycles and the longest chain.
std::optional<NrbfGraphFault> CheckShape(const NrbfGraph& graph, std::size_t maxDepth) {
    // Open marks the objects on the current path from the root, so meeting an Open child closes a
    // cycle. Done means that everything below the object has been walked and its height is final.
    enum class Mark : std::uint8_t { Unseen, Open, Done };
    std::vector<Mark> marks(graph.objects.size(), Mark::Unseen);
    // The number of objects in the longest chain that starts at each object, itself included, so a
    // leaf has 1.
    std::vector<std::size_t> height(graph.objects.size(), 1);
    std::vector<std::pair<std::size_t, std::size_t>> stack{{graph.root, 0}};  // object, next child
    marks[graph.root] = Mark::Open;
    while (!stack.empty()) {
        // These are references into the top stack entry: next++ below updates the entry itself.
        // They dangle once the stack is popped or grows, so neither is used after that.
        auto& [object, next] = stack.back();
        const auto* children = ChildrenOf(graph.objects[object]);
        if (children == nullptr || next == children->size()) {
            marks[object] = Mark::Done;
            // Heights are final only when an object closes, so the test is made here. With
            // maxDepth 2 and a chain A, B, C, the heights become C 1, B 2, A 3, and A is reported.
            if (height[object] > maxDepth) {
                return NrbfGraphFault{object,
                                      "it heads a chain of objects deeper than " + std::to_string(maxDepth)};
            }
            // Copied because pop_back destroys the entry that object refers to.
            const std::size_t finished = object;
            stack.pop_back();
            if (!stack.empty()) {
                auto& parent = height[stack.back().first];
                parent = std::max(parent, height[finished] + 1);
            }
            continue;
        }
        const auto* reference = std::get_if<NrbfReference>(&(*children)[next++]);
        if (reference == nullptr) continue;
        const std::size_t child = reference->object;
        if (marks[child] == Mark::Open) {
            return NrbfGraphFault{child, "it is part of a reference cycle"};
        }
        // A shared object is not walked again; its final height is reused. Otherwise a graph with
        // many shared objects would be walked once per path, which can grow exponentially.
        if (marks[child] == Mark::Done) {
            height[object] = std::max(height[object], height[child] + 1);
            continue;
        }
        marks[child] = Mark::Open;
        stack.emplace_back(child, 0);
    }
    return std::nullopt;
}

}  // namespace

// NrbfCursor also calls this for each Decimal and DateTime it reads, so the stream and the graph
// follow the same rules. The other primitive types, apart from Char, have no forbidden values
// here.
std::optional<std::string> CheckPrimitive(const NrbfPrimitive& value) {
    if (const auto* c = std::get_if<char16_t>(&value); c && *c >= 0xD800 && *c <= 0xDFFF) {
        return "a Char holds half of a surrogate pair";
    }
    if (const auto* d = std::get_if<NrbfDecimal>(&value); d && !IsDecimalText(d->text)) {
        return "a Decimal's text \"" + d->text + "\" is not a decimal number";
    }
    if (const auto* t = std::get_if<NrbfDateTime>(&value); t && (t->bits & dateTicksMask) > maxDateTicks) {
        return "a DateTime is past the year 9999";
    }
    return std::nullopt;
}

std::size_t NrbfGraph::AddClass(NrbfClass layout) {
    classes.push_back(std::move(layout));
    return classes.size() - 1;
}

// Nothing is checked here, so an object may refer to an index that is only added later; CheckGraph
// judges the finished graph.
NrbfReference NrbfGraph::AddObject(NrbfObject object) {
    objects.push_back(std::move(object));
    return NrbfReference{objects.size() - 1};
}

std::optional<NrbfGraphFault> CheckGraph(const NrbfGraph& graph, std::size_t maxDepth) {
    // An empty graph fails here too, since root 0 is not below size 0.
    if (graph.root >= graph.objects.size()) return NrbfGraphFault{graph.root, "the root is not in the graph"};
    for (std::size_t i = 0; i < graph.objects.size(); ++i) {
        if (auto fault = CheckObject(graph, graph.objects[i])) {
            return NrbfGraphFault{i, *fault};
        }
    }
    // By now every reference and the root are known to be in range, as the walk requires.
    return CheckShape(graph, maxDepth);
}

}  // namespace engine
