#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace engine {

/// The primitive types of the binary object format, by their codes on the wire.
enum class NrbfPrimitiveType : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
};

/// How a class member or an array's elements are declared, by their codes on the wire.
enum class NrbfBinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

/// A decimal number as the stream carries it: its invariant-culture text, such as "-12.50".
struct NrbfDecimal {
    std::string text;
    bool operator==(const NrbfDecimal&) const = default;
};

/// A time span in ticks of 100 ns.
struct NrbfTimeSpan {
    std::int64_t ticks = 0;
    bool operator==(const NrbfTimeSpan&) const = default;
};

/// A date as stored: ticks in the low 62 bits, the kind (unspecified, UTC, local) in the top two.
struct NrbfDateTime {
    std::uint64_t bits = 0;
    bool operator==(const NrbfDateTime&) const = default;
};

/// One primitive value; which alternative it holds decides its primitive type.
using NrbfPrimitive =
    std::variant<bool, std::uint8_t, char16_t, NrbfDecimal, double, std::int16_t, std::int32_t, std::int64_t,
                 std::int8_t, float, NrbfTimeSpan, NrbfDateTime, std::uint16_t, std::uint32_t, std::uint64_t>;

/// The elements of a primitive array: one vector type per primitive type, in the order above.
using NrbfPrimitiveValues =
    std::variant<std::vector<bool>, std::vector<std::uint8_t>, std::vector<char16_t>,
                 std::vector<NrbfDecimal>, std::vector<double>, std::vector<std::int16_t>,
                 std::vector<std::int32_t>, std::vector<std::int64_t>, std::vector<std::int8_t>,
                 std::vector<float>, std::vector<NrbfTimeSpan>, std::vector<NrbfDateTime>,
                 std::vector<std::uint16_t>, std::vector<std::uint32_t>, std::vector<std::uint64_t>>;

/// The primitive type of a value.
NrbfPrimitiveType PrimitiveTypeOf(const NrbfPrimitive& value);
/// The primitive type of an array's elements.
NrbfPrimitiveType PrimitiveTypeOf(const NrbfPrimitiveValues& values);
/// An empty element vector of `type`.
NrbfPrimitiveValues MakePrimitiveValues(NrbfPrimitiveType type);
/// The number of elements in `values`.
std::size_t PrimitiveCount(const NrbfPrimitiveValues& values);
/// True if `code` names a primitive type that values can have (not 0, 4, Null or String).
bool IsPrimitiveTypeCode(std::uint8_t code);
/// True if `code` names one of the eight binary types.
bool IsBinaryTypeCode(std::uint8_t code);
/// The fewest bytes one value of `type` takes on the wire.
std::size_t MinimumWireSize(NrbfPrimitiveType type);
/// The type's name as the format spells it ("Int32"), for messages.
const char* PrimitiveTypeName(NrbfPrimitiveType type);
/// The binary type's name ("PrimitiveArray"), for messages.
const char* BinaryTypeName(NrbfBinaryType type);

/// The declared type of a class member or of an array's elements.
struct NrbfType {
    /// Which kind of type it is.
    NrbfBinaryType binaryType = NrbfBinaryType::Object;
    /// The primitive type, for Primitive and PrimitiveArray; ignored otherwise.
    NrbfPrimitiveType primitiveType = NrbfPrimitiveType::Boolean;
    /// The class name, for SystemClass and Class; ignored otherwise.
    std::string className;
    /// The library (assembly) that defines the class, for Class; ignored otherwise.
    std::string libraryName;

    /// A primitive value of `type`, stored in place.
    static NrbfType Primitive(NrbfPrimitiveType type);
    /// A single-dimension array of `type` elements.
    static NrbfType PrimitiveArray(NrbfPrimitiveType type);
    /// A string.
    static NrbfType String();
    /// Anything: a boxed primitive, a string, an instance or an array.
    static NrbfType Object();
    /// An instance of the runtime's class `name`.
    static NrbfType SystemClass(std::string name);
    /// An instance of class `name` from library `library`.
    static NrbfType Class(std::string name, std::string library);
    /// An array of objects.
    static NrbfType ObjectArray();
    /// An array of strings.
    static NrbfType StringArray();

    /// Compares only the fields that the kind uses.
    bool operator==(const NrbfType& other) const;
    /// A short description such as "PrimitiveArray Int32" or "Class Foo", for messages.
    std::string Describe() const;
};

}  // namespace engine
