// Class records and arrays: the records whose counts decide how much is allocated.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/serialization/nrbf_stream_parser.h"

namespace engine {

// Two flags tell the four class records apart: system records carry no library id, and untyped
// ones carry no type info, so their members keep the type they were default-constructed with.
// ClassWithMembersAndTypes gives system false and typed true, so both parts are read.
std::int32_t NrbfStreamParser::ReadClass(NrbfRecordType type, std::size_t at, std::size_t depth) {
    const bool system = type == NrbfRecordType::SystemClassWithMembers ||
                        type == NrbfRecordType::SystemClassWithMembersAndTypes;
    const bool typed = type == NrbfRecordType::SystemClassWithMembersAndTypes ||
                       type == NrbfRecordType::ClassWithMembersAndTypes;
    const std::int32_t id = ObjectId();
    NrbfClass layout;
    layout.name = in.String("a class name");
    if (layout.name.empty()) NrbfCursor::FailAt(at, "a class has no name");
    // Each member takes at least a name byte and a value byte.
    const std::size_t count = in.Count("a member count", 2);
    layout.members.resize(count);
    for (auto& member : layout.members) member.name = in.String("a member name");
    if (typed) {
        // The stream lists all the type codes first and their extra info after them, hence two
        // passes. For an Int32 member and a String member the bytes are 0, 1, then 8.
        std::vector<NrbfBinaryType> binaryTypes(count);
        for (auto& binaryType : binaryTypes) binaryType = ReadBinaryType();
        for (std::size_t i = 0; i < count; ++i) layout.members[i].type = ReadTypeInfo(binaryTypes[i]);
    }
    if (!system) {
        // Taken in its own statement because argument evaluation order is unspecified, and the
        // offset must be that of the id, not of the byte after it.
        const std::size_t libraryAt = in.Offset();
        layout.libraryName = LibraryName(libraryAt, in.Int32("a library id"));
    }
    // emplace would silently keep the earlier layout for a repeated id, so a repeat is refused
    // first.
    if (layoutsById.contains(id))
        NrbfCursor::FailAt(at, "object id " + std::to_string(id) + " is defined twice");
    const std::size_t index = objects.AddLayout(std::move(layout));
    // Registered before the values are read, so that a record nested in them can already find this
    // layout by id.
    layoutsById.emplace(id, index);
    ReadClassValues(id, at, index, depth);
    return id;
}

void NrbfStreamParser::ReadClassValues(std::int32_t id, std::size_t at, std::size_t layoutIndex,
                                       std::size_t depth) {
    const NrbfClass& layout = objects.Layout(layoutIndex);
    // Every value takes at least one byte. ReadClass checked the count before it consumed the
    // names, so the bytes left have shrunk since.
    if (layout.members.size() > in.Remaining()) {
        in.Fail("the values of " + std::to_string(layout.members.size()) + " members do not fit in the " +
                std::to_string(in.Remaining()) + " bytes left");
    }
    // Charged before the reserve below, so the budget is checked before memory is taken.
    Spend(layout.members.size(), at);
    NrbfClassObject instance{layoutIndex, {}};
    instance.values.reserve(layout.members.size());
    for (const auto& member : layout.members) {
        // Primitive members are stored bare, without a record header; the others are records of
        // their own.
        if (member.type.binaryType == NrbfBinaryType::Primitive) {
            instance.values.emplace_back(in.Primitive(member.type.primitiveType));
        } else {
            // A member is a single slot, so null runs are turned off and the count is dropped.
            instance.values.push_back(ReadRecordValue(member.type, depth, false).value);
        }
    }
    objects.AddObject(id, at, std::move(instance));
}

std::int32_t NrbfStreamParser::ReadBinaryArray(std::size_t at, std::size_t depth) {
    const std::int32_t id = ObjectId();
    const std::size_t shapeAt = in.Offset();
    const auto shape = static_cast<NrbfArrayShape>(in.Byte("an array shape"));
    // Both accepted shapes have one dimension, so exactly one length follows the rank. The inner
    // arrays of a jagged array are read as ordinary elements.
    if (shape != NrbfArrayShape::Single && shape != NrbfArrayShape::Jagged) {
        NrbfCursor::FailAt(shapeAt, "multi-dimensional and offset arrays are not supported");
    }
    const std::size_t rankAt = in.Offset();
    if (in.Int32("an array rank") != 1) NrbfCursor::FailAt(rankAt, "an array of one dimension has rank 1");
    // No minimum size per element is given, since the element type is not known yet and a few
    // bytes can stand for many nulls.
    const std::size_t length = in.Count("an array length", 0);
    const NrbfType elementType = ReadTypeInfo(ReadBinaryType());
    if (elementType.binaryType == NrbfBinaryType::Primitive) {
        ReadPrimitiveArray(id, at, length, elementType.primitiveType);
    } else {
        ReadObjectArray(id, at, length, elementType, depth);
    }
    return id;
}

void NrbfStreamParser::ReadPrimitiveArray(std::int32_t id, std::size_t at, std::size_t length,
                                          NrbfPrimitiveType type) {
    // Dividing avoids the overflow that length times size could cause. With 10 bytes left, Int32
    // allows 10 / 4 = 2 elements, so a length of 3 fails.
    if (length > in.Remaining() / MinimumWireSize(type)) {
        in.Fail("an array of " + std::to_string(length) + " " + PrimitiveTypeName(type) +
                " does not fit in the " + std::to_string(in.Remaining()) + " bytes left");
    }
    // The empty vector chosen here is what tells in.Primitives the element type.
    NrbfPrimitiveArray array{MakePrimitiveValues(type)};
    in.Primitives(array.values, length);
    objects.AddObject(id, at, std::move(array));
}

void NrbfStreamParser::ReadObjectArray(std::int32_t id, std::size_t at, std::size_t length,
                                       NrbfType elementType, std::size_t depth) {
    // The parameter is moved from here, so the loop must use array.elementType.
    NrbfObjectArray array{std::move(elementType), {}};
    // A run of nulls can stand for many elements, so reserve only what the bytes left can hold.
    array.elements.reserve(std::min(length, in.Remaining()));
    // Counts filled slots, not records: a length of 5 can be met by one string and a run of 4
    // nulls.
    while (array.elements.size() < length) {
        const std::size_t elementAt = in.Offset();
        ReadValue element = ReadRecordValue(array.elementType, depth, true);
        // The loop condition keeps this subtraction from wrapping. With 3 of 5 slots filled, a run
        // of 3 exceeds the 2 left and fails.
        if (element.count > length - array.elements.size()) {
            NrbfCursor::FailAt(elementAt, "a run of " + std::to_string(element.count) +
                                              " nulls runs past the end of its array");
        }
        // Must come before the insert, because the bytes left do not limit how long a run of nulls
        // can be.
        Spend(element.count, elementAt);
        array.elements.insert(array.elements.end(), element.count, element.value);
    }
    objects.AddObject(id, at, std::move(array));
}

}  // namespace engine
