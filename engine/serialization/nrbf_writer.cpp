/*
 * Serializes an object graph into one byte buffer. Write first rejects graphs that break the
 * structural or size checks, then a GraphWriter numbers the root and works through a queue of
 * objects. Writing an object's values can meet further objects: strings go out on the spot, the
 * others get an id, a reference record and a place in the queue. Ids, library records and the
 * queue all depend on the order of the calls, so reordering two steps can change the bytes even
 * when the graph is the same.
 */
#include "engine/serialization/nrbf_writer.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <string>

#include "engine/serialization/nrbf_byte_sink.h"
#include "engine/serialization/nrbf_record_type.h"

namespace engine {
namespace {

// The largest signed 32-bit value, 2147483647.
constexpr std::size_t maxLength = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
// Ids are 32-bit; leave room for the library ids that share the count.
constexpr std::size_t maxObjects = maxLength / 2;

// Thrown by NewId from deep inside the writing calls and turned into an error by Write, which
// drops the partial output.
struct IdsExhausted {};

// An array whose elements have one of these types is an array of arrays, which WriteObjectArray
// marks as jagged.
bool IsArrayType(NrbfBinaryType type) {
    return type == NrbfBinaryType::ObjectArray || type == NrbfBinaryType::StringArray ||
           type == NrbfBinaryType::PrimitiveArray;
}

// Good for one Run, since the ids, the queue and the buffer are used up by it. It keeps only a
// reference to the graph, which must outlive it. The two id vectors are sized here and not resized
// later, so references into them stay valid while writing.
class GraphWriter {
  public:
    explicit GraphWriter(const NrbfGraph& graph_)
        : graph(graph_), ids(graph_.objects.size(), 0), metadataIds(graph_.classes.size(), 0) {}

    std::vector<std::uint8_t> Run() {
        ids[graph.root] = NewId();
        // Numbering the root counts as a lookup. If the next lookup is the root again, with no
        // library numbered in between, it uses up no id.
        lastLookedUp = graph.root;
        out.Record(NrbfRecordType::SerializedStreamHeader);
        out.Int32(ids[graph.root]);
        out.Int32(-1);  // header id
        out.Int32(1);   // major version
        out.Int32(0);   // minor version
        // A root string is written here because WriteObject has no branch for strings; they do not
        // enter the queue.
        if (const auto* text = std::get_if<NrbfString>(&graph.objects[graph.root])) {
            WriteString(ids[graph.root], *text);
        } else {
            queue.push_back(graph.root);
        }
        // WriteObject may append to the queue while it drains. Cycles still end, because an object
        // is queued only when it gets its id, and that happens once.
        while (!queue.empty()) {
            const std::size_t next = queue.front();
            queue.pop_front();
            WriteObject(next);
        }
        out.Record(NrbfRecordType::MessageEnd);
        return std::move(out.bytes);
    }

  private:
    const NrbfGraph& graph;
    NrbfByteSink out;
    std::int32_t nextId = 1;
    std::vector<std::int32_t> ids;          // per object; 0 until met
    std::vector<std::int32_t> metadataIds;  // per class: the object whose record carried the layout
    std::map<std::string, std::int32_t> libraryIds;
    std::deque<std::size_t> queue;

    // The formatter counts one id for every object it looks up, even one it has already met, unless
    // it is the object looked up last; only a new object takes the count as its id.
    std::optional<std::size_t> lastLookedUp;

    // The check comes before the increment, so the count cannot overflow; the last id handed out
    // is 2147483646.
    std::int32_t NewId() {
        if (nextId == std::numeric_limits<std::int32_t>::max()) throw IdsExhausted{};
        return nextId++;
    }

    // Must run between records, not within one, as it may emit a whole BinaryLibrary record. An
    // empty name means a system class, which has no library.
    void EnsureLibrary(const std::string& name) {
        if (name.empty() || libraryIds.contains(name)) return;
        const std::int32_t id = NewId();
        // The library took an id in between, so the next reference to an object already met counts
        // again, even if it is the one looked up last.
        lastLookedUp.reset();
        libraryIds.emplace(name, id);
        out.Record(NrbfRecordType::BinaryLibrary);
        out.Int32(id);
        out.String(name);
    }

    // Only Class type info carries a library id, so the other types need no library record.
    void EnsureLibraryOf(const NrbfType& type) {
        if (type.binaryType == NrbfBinaryType::Class) EnsureLibrary(type.libraryName);
    }

    void WriteString(std::int32_t id, const NrbfString& text) {
        out.Record(NrbfRecordType::BinaryObjectString);
        out.Int32(id);
        out.String(text.value);
    }

    // Writes the extra data that follows a type byte; types in the default branch have none. For a
    // Class type the library must already be numbered through EnsureLibraryOf, or at() throws
    // std::out_of_range.
    void WriteAdditionalInfo(const NrbfType& type) {
        switch (type.binaryType) {
            case NrbfBinaryType::Primitive:
            case NrbfBinaryType::PrimitiveArray:
                out.Byte(static_cast<std::uint8_t>(type.primitiveType));
                break;
            case NrbfBinaryType::SystemClass:
                out.String(type.className);
                break;
            case NrbfBinaryType::Class:
                out.String(type.className);
                out.Int32(libraryIds.at(type.libraryName));
                break;
            default:
                break;
        }
    }

    void WriteObject(std::size_t index) {
        const NrbfObject& object = graph.objects[index];
        if (const auto* instance = std::get_if<NrbfClassObject>(&object)) {
            WriteClassObject(index, *instance);
        } else if (const auto* primitives = std::get_if<NrbfPrimitiveArray>(&object)) {
            out.Record(NrbfRecordType::ArraySinglePrimitive);
            out.Int32(ids[index]);
            out.Length(PrimitiveCount(primitives->values));
            out.Byte(static_cast<std::uint8_t>(PrimitiveTypeOf(primitives->values)));
            // The type byte above covers the whole array, so the elements follow without type
            // bytes of their own.
            std::visit(
                [this](const auto& elements) {
                    for (const auto& element : elements) out.Value(element);
                },
                primitives->values);
        } else if (const auto* array = std::get_if<NrbfObjectArray>(&object)) {
            WriteObjectArray(index, *array);
        }
    }

    void WriteClassObject(std::size_t index, const NrbfClassObject& instance) {
        const NrbfClass& layout = graph.classes[instance.classIndex];
        std::int32_t& metadataId = metadataIds[instance.classIndex];
        // An earlier object of this class already carried the layout, so its id stands in for it.
        // If objects 2 and 5 share a class, object 5 writes ClassWithId, 5, 2 and then its values.
        if (metadataId != 0) {
            out.Record(NrbfRecordType::ClassWithId);
            out.Int32(ids[index]);
            out.Int32(metadataId);
        } else {
            metadataId = ids[index];
            // All libraries the layout names, its own and those of its members, go out before the
            // class record starts, because the record refers to them by id.
            EnsureLibrary(layout.libraryName);
            for (const auto& member : layout.members) EnsureLibraryOf(member.type);
            const bool system = layout.libraryName.empty();
            out.Record(system ? NrbfRecordType::SystemClassWithMembersAndTypes
                              : NrbfRecordType::ClassWithMembersAndTypes);
            out.Int32(ids[index]);
            out.String(layout.name);
            out.Length(layout.members.size());
            // The layout is written in columns: all names, then all type bytes, then all
            // additional info. Each loop must walk the members in the same order.
            for (const auto& member : layout.members) out.String(member.name);
            for (const auto& member : layout.members)
                out.Byte(static_cast<std::uint8_t>(member.type.binaryType));
            for (const auto& member : layout.members) WriteAdditionalInfo(member.type);
            if (!system) out.Int32(libraryIds.at(layout.libraryName));
        }
        // Values carry no names and are matched to members by position, so there must be no more
        // values than members.
        for (std::size_t i = 0; i < instance.values.size(); ++i) {
            WriteValue(layout.members[i].type, instance.values[i]);
        }
    }

    void WriteObjectArray(std::size_t index, const NrbfObjectArray& array) {
        const NrbfType& type = array.elementType;
        // Plain object and string arrays have short records of their own; other element types need
        // BinaryArray, which spells out shape, rank and type.
        if (type.binaryType == NrbfBinaryType::Object || type.binaryType == NrbfBinaryType::String) {
            out.Record(type.binaryType == NrbfBinaryType::Object ? NrbfRecordType::ArraySingleObject
                                                                 : NrbfRecordType::ArraySingleString);
            out.Int32(ids[index]);
            out.Length(array.elements.size());
        } else {
            EnsureLibraryOf(type);
            out.Record(NrbfRecordType::BinaryArray);
            out.Int32(ids[index]);
            out.Byte(static_cast<std::uint8_t>(IsArrayType(type.binaryType) ? NrbfArrayShape::Jagged
                                                                            : NrbfArrayShape::Single));
            out.Int32(1);  // rank
            out.Length(array.elements.size());
            out.Byte(static_cast<std::uint8_t>(type.binaryType));
            WriteAdditionalInfo(type);
        }
        // Runs of nulls are written as one record.
        std::size_t nulls = 0;
        // Picks the smallest record for the pending run: 1 null takes ObjectNull, 2 to 255 fit a
        // one-byte count, and 256 or more need the wider form. Resetting the count makes a second
        // call harmless.
        const auto flushNulls = [&] {
            if (nulls == 1) {
                out.Record(NrbfRecordType::ObjectNull);
            } else if (nulls > 1 && nulls < 256) {
                out.Record(NrbfRecordType::ObjectNullMultiple256);
                out.Byte(static_cast<std::uint8_t>(nulls));
            } else if (nulls >= 256) {
                out.Record(NrbfRecordType::ObjectNullMultiple);
                out.Length(nulls);
            }
            nulls = 0;
        };
        for (const auto& element : array.elements) {
            if (std::holds_alternative<NrbfNull>(element)) {
                ++nulls;
                continue;
            }
            flushNulls();
            WriteValue(type, element);
        }
        // A run at the end of the array has no later element to flush it.
        flushNulls();
    }

    // A primitive in a slot declared Primitive is written bare, since the layout already gave its
    // type. In any other slot, such as Object, it needs a record and a type byte first.
    void WriteValue(const NrbfType& declared, const NrbfValue& value) {
        if (const auto* primitive = std::get_if<NrbfPrimitive>(&value)) {
            if (declared.binaryType != NrbfBinaryType::Primitive) {
                out.Record(NrbfRecordType::MemberPrimitiveTyped);
                out.Byte(static_cast<std::uint8_t>(PrimitiveTypeOf(*primitive)));
            }
            out.Primitive(*primitive);
        } else if (const auto* reference = std::get_if<NrbfReference>(&value)) {
            WriteReference(reference->object);
        } else {
            out.Record(NrbfRecordType::ObjectNull);
        }
    }

    // Take references to A, A, B, A with 2 as the next id. A gets 2, the repeat counts nothing, B
    // gets 3, and the last A still writes 2 but uses up 4, so the next new object gets 5.
    void WriteReference(std::size_t object) {
        std::int32_t& id = ids[object];
        if (lastLookedUp != object && id != 0) NewId();  // counted, not used
        lastLookedUp = object;
        if (id == 0) {
            id = NewId();
            // The string's own record takes the place of the reference; later references to it use
            // MemberReference.
            if (const auto* text = std::get_if<NrbfString>(&graph.objects[object])) {
                WriteString(id, *text);
                return;
            }
            queue.push_back(object);
        }
        out.Record(NrbfRecordType::MemberReference);
        out.Int32(id);
    }
};

// Rejects sizes that 32-bit fields cannot hold before any byte is written. Ids can still run out
// later, because libraries and repeated lookups use them too; NewId catches that.
std::optional<std::string> CheckLengths(const NrbfGraph& graph) {
    if (graph.objects.size() > maxObjects) return "the graph has too many objects for 32-bit ids";
    for (const auto& layout : graph.classes) {
        std::size_t longest = std::max(layout.name.size(), layout.libraryName.size());
        for (const auto& member : layout.members) {
            longest = std::max(
                {longest, member.name.size(), member.type.className.size(), member.type.libraryName.size()});
        }
        if (layout.members.size() > maxLength || longest > maxLength) {
            return "class \"" + layout.name + "\" has too many members or too long a name";
        }
    }
    for (const auto& object : graph.objects) {
        std::size_t length = 0;
        if (const auto* text = std::get_if<NrbfString>(&object)) length = text->value.size();
        if (const auto* array = std::get_if<NrbfObjectArray>(&object)) length = array->elements.size();
        if (const auto* array = std::get_if<NrbfPrimitiveArray>(&object))
            length = PrimitiveCount(array->values);
        if (length > maxLength) return "a string or array is longer than the format allows";
    }
    return std::nullopt;
}

}  // namespace

NrbfResult<std::vector<std::uint8_t>> NrbfWriter::Write(const NrbfGraph& graph) {
    // This check comes first because GraphWriter indexes objects, classes and members without
    // bounds checks.
    if (auto fault = CheckGraph(graph, std::numeric_limits<std::size_t>::max())) {
        return NrbfError{"cannot write object " + std::to_string(fault->object) + ": " + fault->message};
    }
    if (auto fault = CheckLengths(graph)) return NrbfError{"cannot write the graph: " + *fault};
    try {
        return GraphWriter(graph).Run();
    } catch (const IdsExhausted&) {
        return NrbfError{"cannot write the graph: it needs more ids than 32 bits hold"};
    } catch (const std::bad_alloc&) {
        return NrbfError{"out of memory while writing the graph"};
    }
}

}  // namespace engine
