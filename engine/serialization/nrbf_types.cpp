/*
 * Maps primitive type codes to the variant alternatives that hold their values and back, and
 * supplies the code checks, wire sizes and names used when reading a stream. The mapping relies on
 * both variants in the header listing their types in code order, so a type added or moved there
 * must be matched in the enum and the index arithmetic here. Code checks belong before a raw byte
 * is cast to an enum, as the mapping itself does not validate. The NrbfType factories fill the
 * fields their kind uses, and comparison and description look at the kind first to decide which
 * fields count.
 */
#include "engine/serialization/nrbf_types.h"

#include <utility>

namespace engine {
namespace {

// Wire codes 1-3 map to alternatives 0-2, codes 5-16 to alternatives 3-14 (code 4 is unused).
std::size_t AlternativeOf(NrbfPrimitiveType type) {
    const auto code = static_cast<std::size_t>(type);
    // Char (3) gives 2 and Decimal (5) gives 3, closing the gap at 4. The code must be valid: 0
    // would wrap around, and 4 would land on Char's index.
    return code <= 3 ? code - 1 : code - 2;
}

// The inverse of AlternativeOf: index 2 gives code 3, and index 3 gives code 5, stepping over 4.
NrbfPrimitiveType TypeOfAlternative(std::size_t index) {
    return static_cast<NrbfPrimitiveType>(index <= 2 ? index + 1 : index + 2);
}

template <std::size_t... I>
NrbfPrimitiveValues MakeAlternative(std::size_t index, std::index_sequence<I...>) {
    NrbfPrimitiveValues values;
    ((I == index ? static_cast<void>(values.emplace<I>()) : static_cast<void>(0)), ...);
    return values;
}

}  // namespace

NrbfPrimitiveType PrimitiveTypeOf(const NrbfPrimitive& value) {
    return TypeOfAlternative(value.index());
}

// The type comes from which vector is held, not from its contents, so an empty array still has
// one.
NrbfPrimitiveType PrimitiveTypeOf(const NrbfPrimitiveValues& values) {
    return TypeOfAlternative(values.index());
}

// The index sequence is sized from the variant itself, so each alternative gets a test in
// MakeAlternative.
NrbfPrimitiveValues MakePrimitiveValues(NrbfPrimitiveType type) {
    return MakeAlternative(AlternativeOf(type),
                           std::make_index_sequence<std::variant_size_v<NrbfPrimitiveValues>>());
}

// One generic lambda serves because every alternative is a vector with a size().
std::size_t PrimitiveCount(const NrbfPrimitiveValues& values) {
    return std::visit([](const auto& v) { return v.size(); }, values);
}

// Takes the raw byte, so it can run before the cast to the enum: 3 and 5 pass, while 0, 4 and 17
// do not.
bool IsPrimitiveTypeCode(std::uint8_t code) {
    return code >= 1 && code <= 16 && code != 4;
}

// The codes run from 0 to 7 without a gap and the byte is unsigned, so one bound is enough.
bool IsBinaryTypeCode(std::uint8_t code) {
    return code <= 7;
}

// ReadPrimitiveArray divides by this, so it must not be 0, and a value above the true minimum
// would make it reject valid arrays.
std::size_t MinimumWireSize(NrbfPrimitiveType type) {
    switch (type) {
        case NrbfPrimitiveType::Boolean:
        case NrbfPrimitiveType::Byte:
        // Two bytes in memory as char16_t, but written as UTF-8, whose shortest form is one byte.
        case NrbfPrimitiveType::Char:
        case NrbfPrimitiveType::SByte:
            return 1;
        case NrbfPrimitiveType::Decimal:
            return 2;  // a length byte and at least one digit
        case NrbfPrimitiveType::Int16:
        case NrbfPrimitiveType::UInt16:
            return 2;
        case NrbfPrimitiveType::Int32:
        case NrbfPrimitiveType::UInt32:
        case NrbfPrimitiveType::Single:
            return 4;
        case NrbfPrimitiveType::Double:
        case NrbfPrimitiveType::Int64:
        case NrbfPrimitiveType::UInt64:
        case NrbfPrimitiveType::TimeSpan:
        case NrbfPrimitiveType::DateTime:
            return 8;
    }
    // Reached only by a value outside the enum; 1 keeps the result usable as a divisor.
    return 1;
}

// The names are string literals, so callers may keep the pointer and must not free it.
const char* PrimitiveTypeName(NrbfPrimitiveType type) {
    switch (type) {
        case NrbfPrimitiveType::Boolean:
            return "Boolean";
        case NrbfPrimitiveType::Byte:
            return "Byte";
        case NrbfPrimitiveType::Char:
            return "Char";
        case NrbfPrimitiveType::Decimal:
            return "Decimal";
        case NrbfPrimitiveType::Double:
            return "Double";
        case NrbfPrimitiveType::Int16:
            return "Int16";
        case NrbfPrimitiveType::Int32:
            return "Int32";
        case NrbfPrimitiveType::Int64:
            return "Int64";
        case NrbfPrimitiveType::SByte:
            return "SByte";
        case NrbfPrimitiveType::Single:
            return "Single";
        case NrbfPrimitiveType::TimeSpan:
            return "TimeSpan";
        case NrbfPrimitiveType::DateTime:
            return "DateTime";
        case NrbfPrimitiveType::UInt16:
            return "UInt16";
        case NrbfPrimitiveType::UInt32:
            return "UInt32";
        case NrbfPrimitiveType::UInt64:
            return "UInt64";
    }
    return "unknown primitive";
}

const char* BinaryTypeName(NrbfBinaryType type) {
    switch (type) {
        case NrbfBinaryType::Primitive:
            return "Primitive";
        case NrbfBinaryType::String:
            return "String";
        case NrbfBinaryType::Object:
            return "Object";
        case NrbfBinaryType::SystemClass:
            return "SystemClass";
        case NrbfBinaryType::Class:
            return "Class";
        case NrbfBinaryType::ObjectArray:
            return "ObjectArray";
        case NrbfBinaryType::StringArray:
            return "StringArray";
        case NrbfBinaryType::PrimitiveArray:
            return "PrimitiveArray";
    }
    // Describe builds a std::string from this pointer, so even an unlisted value must give text
    // rather than null.
    return "unknown type";
}

// The braces fill the fields by position: kind, primitive type, class name, library. Reordering
// the fields in NrbfType would break all these factories.
NrbfType NrbfType::Primitive(NrbfPrimitiveType type) {
    return {NrbfBinaryType::Primitive, type, {}, {}};
}

NrbfType NrbfType::PrimitiveArray(NrbfPrimitiveType type) {
    return {NrbfBinaryType::PrimitiveArray, type, {}, {}};
}

// Boolean is only a filler here and in the other kinds without a primitive type; operator== and
// Describe do not look at it.
NrbfType NrbfType::String() {
    return {NrbfBinaryType::String, NrbfPrimitiveType::Boolean, {}, {}};
}

NrbfType NrbfType::Object() {
    return {NrbfBinaryType::Object, NrbfPrimitiveType::Boolean, {}, {}};
}

NrbfType NrbfType::SystemClass(std::string name) {
    return {NrbfBinaryType::SystemClass, NrbfPrimitiveType::Boolean, std::move(name), {}};
}

NrbfType NrbfType::Class(std::string name, std::string library) {
    return {NrbfBinaryType::Class, NrbfPrimitiveType::Boolean, std::move(name), std::move(library)};
}

NrbfType NrbfType::ObjectArray() {
    return {NrbfBinaryType::ObjectArray, NrbfPrimitiveType::Boolean, {}, {}};
}

NrbfType NrbfType::StringArray() {
    return {NrbfBinaryType::StringArray, NrbfPrimitiveType::Boolean, {}, {}};
}

// Two String types are equal whatever their filler fields hold, while Primitive Int32 and
// PrimitiveArray Int32 already differ by kind.
bool NrbfType::operator==(const NrbfType& other) const {
    if (binaryType != other.binaryType) return false;
    switch (binaryType) {
        case NrbfBinaryType::Primitive:
        case NrbfBinaryType::PrimitiveArray:
            return primitiveType == other.primitiveType;
        case NrbfBinaryType::SystemClass:
            return className == other.className;
        case NrbfBinaryType::Class:
            // Libraries may define classes of the same name, so the name alone does not identify
            // one.
            return className == other.className && libraryName == other.libraryName;
        // The remaining kinds carry no detail beyond the kind itself. A new kind with its own
        // fields needs a case above, or its differences would go unnoticed.
        default:
            return true;
    }
}

// The library is left out, so two Class types that compare unequal can read the same. A class Foo
// gives the word Class followed by Foo in double quotes.
std::string NrbfType::Describe() const {
    std::string text = BinaryTypeName(binaryType);
    switch (binaryType) {
        case NrbfBinaryType::Primitive:
        case NrbfBinaryType::PrimitiveArray:
            return text + " " + PrimitiveTypeName(primitiveType);
        case NrbfBinaryType::SystemClass:
        case NrbfBinaryType::Class:
            return text + " \"" + className + "\"";
        default:
            return text;
    }
}

}  // namespace engine
