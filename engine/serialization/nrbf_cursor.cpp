/*
 * Decodes little-endian numbers, counts, strings and type codes from a byte span by moving one
 * offset forward. Single bytes and fixed-width values pass through Need before the span is
 * indexed, so a short stream throws NrbfFault. Primitive and Primitives turn a type code into a
 * variant alternative, whose C++ type then selects the Read overload that decodes it. A bad value
 * is reported at the offset where it starts, an early end at the offset where the failing read
 * began.
 */
#include "engine/serialization/nrbf_cursor.h"

#include <bit>
#include <utility>

#include "engine/serialization/nrbf_graph.h"

namespace engine {
namespace {

template <std::size_t... I>
NrbfPrimitive MakePrimitive(std::size_t index, std::index_sequence<I...>) {
    NrbfPrimitive value;
    ((I == index ? static_cast<void>(value.emplace<I>()) : static_cast<void>(0)), ...);
    return value;
}

NrbfPrimitive MakePrimitive(NrbfPrimitiveType type) {
    // The same order as the alternatives of NrbfPrimitiveValues.
    return MakePrimitive(MakePrimitiveValues(type).index(),
                         std::make_index_sequence<std::variant_size_v<NrbfPrimitive>>());
}

bool IsContinuation(std::uint8_t b) {
    return (b & 0xC0) == 0x80;
}

}  // namespace

// Comparing with Remaining, not adding count to offset, keeps a huge count from overflowing the
// sum.
void NrbfCursor::Need(std::size_t count, const char* what) const {
    if (count > Remaining()) Fail(std::string("the stream ends inside ") + what);
}

template <class U>
U NrbfCursor::Unsigned(const char* what) {
    Need(sizeof(U), what);
    U value = 0;
    // Each byte is widened to U before the shift, so the high bytes of a 64-bit value are not lost
    // in int arithmetic. The bytes 34 12 give 0x34 | 0x1200 = 0x1234.
    for (std::size_t i = 0; i < sizeof(U); ++i)
        value = static_cast<U>(value | (U{bytes[offset + i]} << (8 * i)));
    offset += sizeof(U);
    return value;
}

std::uint8_t NrbfCursor::Byte(const char* what) {
    Need(1, what);
    return bytes[offset++];
}

std::int32_t NrbfCursor::Int32(const char* what) {
    return static_cast<std::int32_t>(Unsigned<std::uint32_t>(what));
}

std::size_t NrbfCursor::Count(const char* what, std::size_t minBytesEach) {
    const std::size_t at = offset;
    const std::int32_t value = Int32(what);
    if (value < 0) FailAt(at, std::string(what) + " is negative (" + std::to_string(value) + ")");
    const auto count = static_cast<std::size_t>(value);
    // Dividing avoids an overflow in count * minBytesEach: with 10 bytes left at 4 each, 10 / 4 =
    // 2, so a count of 3 fails. A minBytesEach of 0 skips the test.
    if (minBytesEach > 0 && count > Remaining() / minBytesEach) {
        FailAt(at, std::string(what) + " of " + std::to_string(count) + " does not fit in the " +
                       std::to_string(Remaining()) + " bytes left");
    }
    return count;
}

std::string NrbfCursor::String(const char* what) {
    const std::size_t at = offset;
    // The byte count: 7 bits per byte, low group first, at most five bytes and 2^31 - 1.
    std::uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t b = Byte(what);
        // The fifth byte starts at bit 28, where three bits remain below the sign bit. Anything
        // above 0x07 either exceeds 2^31 - 1 or asks for a sixth byte, so this test also ends the
        // loop.
        if (shift == 28 && b > 0x07) FailAt(at, std::string("the length of ") + what + " is too large");
        // The bytes AC 02 give 0x2C + (2 << 7) = 44 + 256 = 300.
        length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) break;
    }
    if (length > Remaining()) {
        FailAt(at, std::string(what) + " of " + std::to_string(length) + " bytes does not fit in the " +
                       std::to_string(Remaining()) + " bytes left");
    }
    std::string text(reinterpret_cast<const char*>(bytes.data() + offset), length);
    offset += length;
    return text;
}

NrbfPrimitiveType NrbfCursor::PrimitiveType() {
    const std::size_t at = offset;
    const std::uint8_t code = Byte("a primitive type");
    if (!IsPrimitiveTypeCode(code)) FailAt(at, "unknown primitive type " + std::to_string(code));
    return static_cast<NrbfPrimitiveType>(code);
}

NrbfPrimitive NrbfCursor::Primitive(NrbfPrimitiveType type) {
    NrbfPrimitive value = MakePrimitive(type);
    std::visit([this](auto& v) { Read(v); }, value);
    return value;
}

void NrbfCursor::Primitives(NrbfPrimitiveValues& values, std::size_t count) {
    std::visit(
        [&](auto& elements) {
            // Memory is reserved before any element is read, which is why the caller must have
            // bounded count.
            elements.reserve(elements.size() + count);
            for (std::size_t i = 0; i < count; ++i) {
                typename std::decay_t<decltype(elements)>::value_type element{};
                Read(element);
                elements.push_back(std::move(element));
            }
        },
        values);
}

void NrbfCursor::Read(bool& v) {
    const std::uint8_t b = Byte("a Boolean");
    // Byte has already moved past the value, hence offset - 1.
    if (b > 1) FailAt(offset - 1, "a Boolean is neither 0 nor 1 (" + std::to_string(b) + ")");
    v = b == 1;
}

void NrbfCursor::Read(double& v) {
    v = std::bit_cast<double>(Unsigned<std::uint64_t>("a Double"));
}

void NrbfCursor::Read(float& v) {
    v = std::bit_cast<float>(Unsigned<std::uint32_t>("a Single"));
}

void NrbfCursor::Read(NrbfDecimal& v) {
    const std::size_t at = offset;
    v.text = String("a Decimal");
    if (auto fault = CheckPrimitive(v)) FailAt(at, *fault);
}

void NrbfCursor::Read(NrbfDateTime& v) {
    const std::size_t at = offset;
    v.bits = Unsigned<std::uint64_t>("a DateTime");
    if (auto fault = CheckPrimitive(v)) FailAt(at, *fault);
}

// One UTF-16 unit written as UTF-8: one to three bytes, no overlong forms, no surrogates.
char16_t NrbfCursor::Char() {
    const std::size_t at = offset;
    const std::uint8_t lead = Byte("a Char");
    if (lead < 0x80) return lead;
    std::size_t extra = 0;
    std::uint32_t code = 0;
    // C0 and C1 could only start overlong forms, 80 to BF are continuation bytes, and F0 upward
    // encodes code points that need two UTF-16 units; all of these fail below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        code = lead & 0x0Fu;
    } else {
        FailAt(at, "a Char is not one UTF-16 unit in UTF-8");
    }
    for (std::size_t i = 0; i < extra; ++i) {
        const std::uint8_t b = Byte("a Char");
        if (!IsContinuation(b)) FailAt(at, "a Char is not valid UTF-8");
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code = (code << 6) | (b & 0x3Fu);
    }
    // The lead byte test already excludes two-byte overlong forms; three-byte ones such as E0 80
    // 80, which decodes to 0, are caught here.
    if ((extra == 2 && code < 0x800) || (code >= 0xD800 && code <= 0xDFFF)) {
        FailAt(at, "a Char is not valid UTF-8");
    }
    return static_cast<char16_t>(code);
}

}  // namespace engine
