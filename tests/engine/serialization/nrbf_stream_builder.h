/*
 * Builds a byte stream by appending to one public vector. Each method adds its bytes at the end
 * and returns the builder, so calls chain in stream order and the finished stream is read from the
 * vector. The larger methods are put together from the small ones for bytes, integers and strings.
 * Nothing checks ids, counts or order: the caller starts with the header, supplies as many values
 * as a class or array announced, and closes with the end record. That freedom is what lets tests
 * write unusual streams.
 */
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/serialization/nrbf_record_type.h"
#include "engine/serialization/nrbf_types.h"

namespace test {

/// Writes binary object streams by hand, record by record, for tests that need streams our writer
/// would never produce.
class StreamBuilder {
  public:
    std::vector<std::uint8_t> bytes;

    StreamBuilder& Byte(std::uint8_t value) {
        bytes.push_back(value);
        return *this;
    }
    StreamBuilder& Record(engine::NrbfRecordType type) { return Byte(static_cast<std::uint8_t>(type)); }
    StreamBuilder& Type(engine::NrbfBinaryType type) { return Byte(static_cast<std::uint8_t>(type)); }
    StreamBuilder& Type(engine::NrbfPrimitiveType type) { return Byte(static_cast<std::uint8_t>(type)); }
    // Low byte first. The shift is done on the unsigned value so that negative numbers give their
    // two's complement bytes: 300 becomes 2C 01 00 00, and -1 becomes FF FF FF FF.
    StreamBuilder& Int32(std::int32_t value) {
        for (int i = 0; i < 4; ++i)
            Byte(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
        return *this;
    }
    /// A length-prefixed string with the shortest length prefix.
    StreamBuilder& String(std::string_view text) {
        auto length = static_cast<std::uint32_t>(text.size());
        // Sends seven bits at a time, lowest first, with the high bit saying that more follow; the
        // cast to a byte drops the bits above. A length of 200 gives C8 and then 01. An empty
        // string skips the loop and is the single byte 0.
        for (; length >= 0x80; length >>= 7) Byte(static_cast<std::uint8_t>(length | 0x80));
        Byte(static_cast<std::uint8_t>(length));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // Adds the bytes as they are, without a length or record type. They must come from another
    // vector, because insert may not take a range from the one it grows.
    StreamBuilder& Append(const std::vector<std::uint8_t>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }

    // The root id must match the id given to the root object later on. The -1 is the header id,
    // and 1 and 0 are the major and minor format version.
    StreamBuilder& Header(std::int32_t rootId = 1) {
        return Record(engine::NrbfRecordType::SerializedStreamHeader)
            .Int32(rootId)
            .Int32(-1)
            .Int32(1)
            .Int32(0);
    }
    StreamBuilder& Library(std::int32_t id, std::string_view name) {
        return Record(engine::NrbfRecordType::BinaryLibrary).Int32(id).String(name);
    }
    // Takes the id an object has in the stream, which may be defined earlier or later.
    StreamBuilder& Reference(std::int32_t id) {
        return Record(engine::NrbfRecordType::MemberReference).Int32(id);
    }
    StreamBuilder& Null() { return Record(engine::NrbfRecordType::ObjectNull); }
    StreamBuilder& End() { return Record(engine::NrbfRecordType::MessageEnd); }
    /// An ArraySinglePrimitive of Int32 values.
    StreamBuilder& Int32Array(std::int32_t id, const std::vector<std::int32_t>& values) {
        Record(engine::NrbfRecordType::ArraySinglePrimitive)
            .Int32(id)
            .Int32(static_cast<std::int32_t>(values.size()));
        // The element type is written once, after the length; the values then follow as plain
        // four-byte integers with no record around each.
        Type(engine::NrbfPrimitiveType::Int32);
        for (auto v : values) Int32(v);
        return *this;
    }
    /// A ClassWithMembersAndTypes header for a class whose members are all Object (values follow).
    StreamBuilder& ObjectClass(std::int32_t id, std::string_view name,
                               const std::vector<std::string_view>& members, std::int32_t libraryId) {
        Record(engine::NrbfRecordType::ClassWithMembersAndTypes).Int32(id).String(name);
        Int32(static_cast<std::int32_t>(members.size()));
        // All the names come first, then one type byte for each member in the same order, then the
        // library id. Object needs no extra type information, so nothing stands between the type
        // bytes and the id. The caller must append one value per member right after.
        for (auto member : members) String(member);
        for (std::size_t i = 0; i < members.size(); ++i) Type(engine::NrbfBinaryType::Object);
        return Int32(libraryId);
    }
};

}  // namespace test
