#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/serialization/nrbf_record_type.h"
#include "engine/serialization/nrbf_types.h"

namespace engine {

/// Appends the format's little-endian values to a byte vector; the writer's counterpart of
/// NrbfCursor. Callers check lengths first (no string or count over 2^31 - 1).
class NrbfByteSink {
  public:
    /// What has been written.
    std::vector<std::uint8_t> bytes;

    /// One byte.
    void Byte(std::uint8_t value) { bytes.push_back(value); }
    /// A record type code.
    void Record(NrbfRecordType type) { Byte(static_cast<std::uint8_t>(type)); }
    /// A signed 32-bit value.
    void Int32(std::int32_t value) { Unsigned(static_cast<std::uint32_t>(value)); }
    /// A length or count, as an Int32.
    void Length(std::size_t value) { Int32(static_cast<std::int32_t>(value)); }

    /// An unsigned value of U's width, low byte first.
    template <class U>
    void Unsigned(U value) {
        for (std::size_t i = 0; i < sizeof(U); ++i) Byte(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    /// A length-prefixed string: the byte count in 7-bit groups, low group first, then the bytes.
    void String(const std::string& text) {
        auto length = static_cast<std::uint32_t>(text.size());
        while (length >= 0x80) {
            Byte(static_cast<std::uint8_t>(length | 0x80));
            length >>= 7;
        }
        Byte(static_cast<std::uint8_t>(length));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }

    /// One UTF-16 unit as UTF-8 (one to three bytes; surrogates are refused before writing).
    void Char(char16_t c) {
        if (c < 0x80) {
            Byte(static_cast<std::uint8_t>(c));
        } else if (c < 0x800) {
            Byte(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
            Byte(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
        } else {
            Byte(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
            Byte(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
            Byte(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
        }
    }

    /// One primitive value in its untyped wire form, per type.
    void Value(bool v) { Byte(v ? 1 : 0); }
    void Value(std::uint8_t v) { Byte(v); }
    void Value(std::int8_t v) { Byte(static_cast<std::uint8_t>(v)); }
    void Value(char16_t v) { Char(v); }
    void Value(const NrbfDecimal& v) { String(v.text); }
    void Value(double v) { Unsigned(std::bit_cast<std::uint64_t>(v)); }
    void Value(float v) { Unsigned(std::bit_cast<std::uint32_t>(v)); }
    void Value(std::int16_t v) { Unsigned(static_cast<std::uint16_t>(v)); }
    void Value(std::int32_t v) { Unsigned(static_cast<std::uint32_t>(v)); }
    void Value(std::int64_t v) { Unsigned(static_cast<std::uint64_t>(v)); }
    void Value(std::uint16_t v) { Unsigned(v); }
    void Value(std::uint32_t v) { Unsigned(v); }
    void Value(std::uint64_t v) { Unsigned(v); }
    void Value(NrbfTimeSpan v) { Unsigned(static_cast<std::uint64_t>(v.ticks)); }
    void Value(NrbfDateTime v) { Unsigned(v.bits); }
    /// One primitive value of whichever type it holds.
    void Primitive(const NrbfPrimitive& value) {
        std::visit([this](const auto& v) { Value(v); }, value);
    }
};

}  // namespace engine
