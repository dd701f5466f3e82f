/*
 * Decodes a binary object stream in one forward pass: the header, then records up to MessageEnd,
 * with objects kept in the graph builder under their stream ids. An inline object makes
 * ReadRecordValue call ReadObject one level deeper. References stay stream ids until Build
 * resolves them after the last record, so they may point forward; libraries and class layouts are
 * looked up at once and must come before their use. A malformed stream ends the pass with an
 * NrbfFault.
 */
#include "engine/serialization/nrbf_stream_parser.h"

#include <string>
#include <utility>

namespace engine {
namespace {

std::string RecordName(std::uint8_t code) {
    return "record type " + std::to_string(code);
}

// Records that define an object under an id, which may stand at the top of a stream or inline as a
// value. Each type listed needs a case in ReadObject, whose default fails.
bool IsObjectRecord(NrbfRecordType type) {
    switch (type) {
        case NrbfRecordType::ClassWithId:
        case NrbfRecordType::SystemClassWithMembers:
        case NrbfRecordType::ClassWithMembers:
        case NrbfRecordType::SystemClassWithMembersAndTypes:
        case NrbfRecordType::ClassWithMembersAndTypes:
        case NrbfRecordType::BinaryObjectString:
        case NrbfRecordType::BinaryArray:
        case NrbfRecordType::ArraySinglePrimitive:
        case NrbfRecordType::ArraySingleObject:
        case NrbfRecordType::ArraySingleString:
            return true;
        default:
            return false;
    }
}

bool IsArrayType(NrbfBinaryType type) {
    return type == NrbfBinaryType::ObjectArray || type == NrbfBinaryType::StringArray ||
           type == NrbfBinaryType::PrimitiveArray;
}

}  // namespace

// The value budget covers the whole stream, not one array: with maxValues 0, a 100-byte stream may
// hold 100 + 1024 = 1124 values.
NrbfStreamParser::NrbfStreamParser(std::span<const std::uint8_t> bytes, const NrbfReadLimits& limits_)
    : in(bytes), limits(limits_), valuesLeft(limits_.ValueBudget(bytes.size())) {}

NrbfGraph NrbfStreamParser::Parse() {
    if (in.Remaining() == 0) in.Fail("the stream is empty");
    if (in.Byte("the stream header") != static_cast<std::uint8_t>(NrbfRecordType::SerializedStreamHeader)) {
        NrbfCursor::FailAt(0, "not a binary object stream: it does not start with a header record");
    }
    const std::int32_t rootId = in.Int32("the stream header");
    in.Int32("the stream header");  // header id, unused
    // Taken before both version numbers are read, so the error points at the first of them: byte
    // 9, after the record code and two four-byte ids.
    const std::size_t versionAt = in.Offset();
    const std::int32_t major = in.Int32("the stream header");
    const std::int32_t minor = in.Int32("the stream header");
    if (major != 1 || minor != 0) {
        NrbfCursor::FailAt(
            versionAt, "unsupported stream version " + std::to_string(major) + "." + std::to_string(minor));
    }
    for (;;) {
        const std::size_t at = in.Offset();
        const std::uint8_t code = in.Byte("the stream before its MessageEnd record");
        // The enum has a fixed underlying type, so casting an unknown code is well defined; it
        // matches no record below and fails with its number.
        const auto type = static_cast<NrbfRecordType>(code);
        if (type == NrbfRecordType::MessageEnd) break;
        if (type == NrbfRecordType::BinaryLibrary) {
            ReadLibrary();
        } else if (IsObjectRecord(type)) {
            // Top records start at depth 1, so a maxDepth of 64 leaves room for 63 levels of
            // inline objects below. The returned id is not needed, as the object is already kept
            // under it.
            ReadObject(type, at, 1);
        } else {
            NrbfCursor::FailAt(at, RecordName(code) + " cannot stand at the top of a stream");
        }
    }
    if (in.Remaining() != 0) in.Fail(std::to_string(in.Remaining()) + " bytes follow the MessageEnd record");
    // Build has to wait for MessageEnd, because the root or a referenced object may be defined by
    // the last record.
    return objects.Build(rootId, limits.maxDepth);
}

void NrbfStreamParser::Spend(std::size_t values, std::size_t at) {
    // Comparing before subtracting keeps the unsigned budget from wrapping: with 5 left, 5 more
    // leaves 0 and 6 fails.
    if (values > valuesLeft) NrbfCursor::FailAt(at, "the stream holds more values than the reader allows");
    valuesLeft -= values;
}

// Negative ids are accepted. An id used twice passes here and is refused by Build.
std::int32_t NrbfStreamParser::ObjectId() {
    const std::size_t at = in.Offset();
    const std::int32_t id = in.Int32("an object id");
    if (id == 0) NrbfCursor::FailAt(at, "object id 0 is not allowed");
    return id;
}

void NrbfStreamParser::ReadLibrary() {
    const std::size_t at = in.Offset();
    const std::int32_t id = in.Int32("a library id");
    std::string name = in.String("a library name");
    if (name.empty()) NrbfCursor::FailAt(at, "library " + std::to_string(id) + " has no name");
    // emplace leaves an existing entry alone and returns false, so a repeated id fails even with
    // the same name.
    if (!libraries.emplace(id, std::move(name)).second) {
        NrbfCursor::FailAt(at, "library id " + std::to_string(id) + " is defined twice");
    }
}

// The caller passes the offset of the id, since the cursor has already moved past it.
const std::string& NrbfStreamParser::LibraryName(std::size_t at, std::int32_t id) const {
    const auto it = libraries.find(id);
    if (it == libraries.end()) {
        NrbfCursor::FailAt(at, "library " + std::to_string(id) + " is not defined before its use");
    }
    return it->second;
}

// The additional type information that follows a binary type code.
NrbfType NrbfStreamParser::ReadTypeInfo(NrbfBinaryType binaryType) {
    switch (binaryType) {
        case NrbfBinaryType::Primitive:
            return NrbfType::Primitive(in.PrimitiveType());
        case NrbfBinaryType::PrimitiveArray:
            return NrbfType::PrimitiveArray(in.PrimitiveType());
        // This case and the next three read nothing more, as the type code says it all.
        case NrbfBinaryType::String:
            return NrbfType::String();
        case NrbfBinaryType::Object:
            return NrbfType::Object();
        case NrbfBinaryType::ObjectArray:
            return NrbfType::ObjectArray();
        case NrbfBinaryType::StringArray:
            return NrbfType::StringArray();
        case NrbfBinaryType::SystemClass:
            return NrbfType::SystemClass(in.String("a class name"));
        case NrbfBinaryType::Class: {
            // The name needs its own statement: both reads move the cursor, and the order in which
            // call arguments are evaluated is unspecified.
            std::string name = in.String("a class name");
            const std::size_t at = in.Offset();
            return NrbfType::Class(std::move(name), LibraryName(at, in.Int32("a library id")));
        }
    }
    return NrbfType::Object();
}

NrbfBinaryType NrbfStreamParser::ReadBinaryType() {
    const std::size_t at = in.Offset();
    const std::uint8_t code = in.Byte("a member type");
    if (!IsBinaryTypeCode(code)) NrbfCursor::FailAt(at, "unknown binary type " + std::to_string(code));
    return static_cast<NrbfBinaryType>(code);
}

// The caller has already read the type byte, which stands at the given offset. Checking depth
// before anything else also bounds the recursion on the call stack.
std::int32_t NrbfStreamParser::ReadObject(NrbfRecordType type, std::size_t at, std::size_t depth) {
    if (depth > limits.maxDepth) {
        NrbfCursor::FailAt(at, "records nest deeper than " + std::to_string(limits.maxDepth));
    }
    switch (type) {
        case NrbfRecordType::ClassWithId: {
            const std::int32_t id = ObjectId();
            const std::size_t metadataAt = in.Offset();
            // This id names an earlier object whose record brought the layout, so that members
            // need not be described again.
            const std::int32_t metadataId = in.Int32("a metadata id");
            const auto layout = layoutsById.find(metadataId);
            if (layout == layoutsById.end()) {
                NrbfCursor::FailAt(
                    metadataAt, "no class layout was defined before by object " + std::to_string(metadataId));
            }
            ReadClassValues(id, at, layout->second, depth);
            return id;
        }
        case NrbfRecordType::SystemClassWithMembers:
        case NrbfRecordType::ClassWithMembers:
        case NrbfRecordType::SystemClassWithMembersAndTypes:
        case NrbfRecordType::ClassWithMembersAndTypes:
            return ReadClass(type, at, depth);
        case NrbfRecordType::BinaryObjectString: {
            const std::int32_t id = ObjectId();
            objects.AddObject(id, at, NrbfString{in.String("a string")});
            return id;
        }
        case NrbfRecordType::BinaryArray:
            return ReadBinaryArray(at, depth);
        case NrbfRecordType::ArraySinglePrimitive: {
            const std::int32_t id = ObjectId();
            // With 0 bytes per item, Count refuses only a negative length; the item size is
            // unknown until the element type that follows.
            const std::size_t length = in.Count("an array length", 0);
            ReadPrimitiveArray(id, at, length, in.PrimitiveType());
            return id;
        }
        case NrbfRecordType::ArraySingleObject:
        case NrbfRecordType::ArraySingleString: {
            const std::int32_t id = ObjectId();
            // The length cannot be held against the bytes left, because a five-byte
            // ObjectNullMultiple record may fill 1000 elements.
            const std::size_t length = in.Count("an array length", 0);
            const bool strings = type == NrbfRecordType::ArraySingleString;
            ReadObjectArray(id, at, length, strings ? NrbfType::String() : NrbfType::Object(), depth);
            return id;
        }
        default:
            NrbfCursor::FailAt(at, RecordName(static_cast<std::uint8_t>(type)) + " is not an object");
    }
}

// A value that is a record of its own: a null, a reference, a boxed primitive or an inline object.
NrbfStreamParser::ReadValue NrbfStreamParser::ReadRecordValue(const NrbfType& declared, std::size_t depth,
                                                              bool nullRuns) {
    for (;;) {
        const std::size_t at = in.Offset();
        const std::uint8_t code = in.Byte("a value");
        const auto type = static_cast<NrbfRecordType>(code);
        switch (type) {
            // Libraries may stand just before the value that needs them; each is stored and the
            // loop reads on until it has a value.
            case NrbfRecordType::BinaryLibrary:
                ReadLibrary();
                continue;
            case NrbfRecordType::ObjectNull:
                // The second field tells how many elements the value fills: 1 here, the length of
                // the run below.
                return {NrbfNull{}, 1};
            case NrbfRecordType::ObjectNullMultiple256:
            case NrbfRecordType::ObjectNullMultiple: {
                if (!nullRuns) NrbfCursor::FailAt(at, "a run of nulls can only stand in an array");
                const std::size_t count = type == NrbfRecordType::ObjectNullMultiple256
                                              ? in.Byte("a null count")
                                              : in.Count("a null count", 0);
                // Refusing 0 means that a returned value fills at least one element.
                if (count == 0) NrbfCursor::FailAt(at, "a run of nulls is empty");
                return {NrbfNull{}, count};
            }
            case NrbfRecordType::MemberReference:
                // The id is not looked up here, since its object may come later.
                return {NrbfGraphBuilder::StreamReference(in.Int32("a reference")), 1};
            case NrbfRecordType::MemberPrimitiveTyped: {
                // Only strings and arrays are ruled out at this point; whether the primitive fits
                // another declared type is left to the graph check in Build.
                if (declared.binaryType == NrbfBinaryType::String || IsArrayType(declared.binaryType)) {
                    NrbfCursor::FailAt(at, "a boxed primitive cannot stand for a " + declared.Describe());
                }
                const NrbfPrimitiveType primitive = in.PrimitiveType();
                return {in.Primitive(primitive), 1};
            }
            default:
                if (!IsObjectRecord(type))
                    NrbfCursor::FailAt(at, RecordName(code) + " cannot stand for a value");
                // The inline object is kept under its own id and the value becomes a reference to
                // it, just as if the object had stood at the top of the stream.
                return {NrbfGraphBuilder::StreamReference(ReadObject(type, at, depth + 1)), 1};
        }
    }
}

}  // namespace engine
