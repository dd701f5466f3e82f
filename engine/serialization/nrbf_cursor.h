#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/serialization/nrbf_types.h"

namespace engine {

/// A malformed stream, found at `offset`; thrown inside the reader and turned into an NrbfError
/// before NrbfReader::Read returns.
struct NrbfFault {
    std::string message;
    std::size_t offset = 0;
};

/// Reads the format's little-endian values from a byte span, never past its end: every read
/// checks what remains and throws NrbfFault when the stream is too short or a value is malformed.
class NrbfCursor {
  public:
    /// A cursor at the start of `bytes`, which must outlive it.
    explicit NrbfCursor(std::span<const std::uint8_t> bytes_) : bytes(bytes_) {}

    /// Bytes read so far.
    std::size_t Offset() const { return offset; }
    /// Bytes left.
    std::size_t Remaining() const { return bytes.size() - offset; }

    /// One byte; `what` names it in the message when the stream ends.
    std::uint8_t Byte(const char* what);
    /// A signed 32-bit value.
    std::int32_t Int32(const char* what);
    /// A length or count: an Int32 that must not be negative and, at `minBytesEach` bytes per item,
    /// must fit in the bytes left.
    std::size_t Count(const char* what, std::size_t minBytesEach);
    /// A length-prefixed string (7-bit encoded byte count, then UTF-8 bytes).
    std::string String(const char* what);
    /// A primitive type code, which must name a primitive that values can have.
    NrbfPrimitiveType PrimitiveType();
    /// One value of `type`, in its untyped wire form.
    NrbfPrimitive Primitive(NrbfPrimitiveType type);
    /// `count` values of the elements' type, appended to `values`; the caller has checked that
    /// they can fit (see Count).
    void Primitives(NrbfPrimitiveValues& values, std::size_t count);

    /// Throws NrbfFault at the current offset.
    [[noreturn]] void Fail(const std::string& message) const { FailAt(offset, message); }
    /// Throws NrbfFault at `at`.
    [[noreturn]] static void FailAt(std::size_t at, const std::string& message) {
        throw NrbfFault{message, at};
    }

  private:
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;

    void Need(std::size_t count, const char* what) const;
    template <class U>
    U Unsigned(const char* what);
    char16_t Char();

    void Read(bool& v);
    void Read(std::uint8_t& v) { v = Byte("a Byte"); }
    void Read(std::int8_t& v) { v = static_cast<std::int8_t>(Byte("an SByte")); }
    void Read(char16_t& v) { v = Char(); }
    void Read(NrbfDecimal& v);
    void Read(double& v);
    void Read(float& v);
    void Read(std::int16_t& v) { v = static_cast<std::int16_t>(Unsigned<std::uint16_t>("an Int16")); }
    void Read(std::int32_t& v) { v = static_cast<std::int32_t>(Unsigned<std::uint32_t>("an Int32")); }
    void Read(std::int64_t& v) { v = static_cast<std::int64_t>(Unsigned<std::uint64_t>("an Int64")); }
    void Read(std::uint16_t& v) { v = Unsigned<std::uint16_t>("a UInt16"); }
    void Read(std::uint32_t& v) { v = Unsigned<std::uint32_t>("a UInt32"); }
    void Read(std::uint64_t& v) { v = Unsigned<std::uint64_t>("a UInt64"); }
    void Read(NrbfTimeSpan& v) { v.ticks = static_cast<std::int64_t>(Unsigned<std::uint64_t>("a TimeSpan")); }
    void Read(NrbfDateTime& v);
};

}  // namespace engine
