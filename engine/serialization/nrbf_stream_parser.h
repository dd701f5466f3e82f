#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

#include "engine/serialization/nrbf_cursor.h"
#include "engine/serialization/nrbf_graph_builder.h"
#include "engine/serialization/nrbf_reader.h"
#include "engine/serialization/nrbf_record_type.h"

namespace engine {

/// The reader's work for one stream: reads the records in order, checking each length and count
/// against the bytes left and the value budget, and hands the objects to an NrbfGraphBuilder.
/// Throws NrbfFault for a malformed stream; NrbfReader turns that into an error.
class NrbfStreamParser {
  public:
    /// A parser of `bytes` (which must outlive it) within `limits`.
    NrbfStreamParser(std::span<const std::uint8_t> bytes, const NrbfReadLimits& limits_);

    /// Reads the whole stream and returns its graph.
    NrbfGraph Parse();

  private:
    // A value read from a record, with how many array slots it fills (a run of nulls fills several).
    struct ReadValue {
        NrbfValue value;
        std::size_t count = 1;
    };

    NrbfCursor in;
    NrbfReadLimits limits;
    std::size_t valuesLeft;
    NrbfGraphBuilder objects;
    std::unordered_map<std::int32_t, std::string> libraries;
    std::unordered_map<std::int32_t, std::size_t> layoutsById;

    void Spend(std::size_t values, std::size_t at);
    std::int32_t ObjectId();
    void ReadLibrary();
    const std::string& LibraryName(std::size_t at, std::int32_t id) const;
    NrbfType ReadTypeInfo(NrbfBinaryType binaryType);
    NrbfBinaryType ReadBinaryType();
    std::int32_t ReadObject(NrbfRecordType type, std::size_t at, std::size_t depth);
    ReadValue ReadRecordValue(const NrbfType& declared, std::size_t depth, bool nullRuns);

    // Class records and arrays, in nrbf_stream_parser_objects.cpp.
    std::int32_t ReadClass(NrbfRecordType type, std::size_t at, std::size_t depth);
    void ReadClassValues(std::int32_t id, std::size_t at, std::size_t layoutIndex, std::size_t depth);
    std::int32_t ReadBinaryArray(std::size_t at, std::size_t depth);
    void ReadPrimitiveArray(std::int32_t id, std::size_t at, std::size_t length, NrbfPrimitiveType type);
    void ReadObjectArray(std::int32_t id, std::size_t at, std::size_t length, NrbfType elementType,
                         std::size_t depth);
};

}  // namespace engine
