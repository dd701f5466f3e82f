// Malformed streams: each one is refused with a message and a place, without crashing and without
// allocating more than a small multiple of its own size.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/serialization/nrbf_reader.h"
#include "engine/serialization/nrbf_writer.h"
#include "tests/engine/serialization/allocation_meter.h"
#include "tests/engine/serialization/fixture_file.h"
#include "tests/engine/serialization/nrbf_stream_builder.h"

namespace {

using engine::NrbfBinaryType;
using engine::NrbfPrimitiveType;
using engine::NrbfRecordType;
using Bytes = std::vector<std::uint8_t>;
using test::StreamBuilder;

// What the reader may allocate for a stream of `size` bytes.
std::size_t AllocationBound(std::size_t size) {
    // The fixed 64 KiB covers costs that do not grow with the input, so an empty stream may use
    // 65,536 bytes and a 100-byte one 71,936.
    return 64 * size + 64 * 1024;
}

// Reads `bytes`, checking the allocation bound; returns the error, or nothing if it was read.
std::optional<engine::NrbfError> ReadMetered(const Bytes& bytes, engine::NrbfReadLimits limits = {}) {
    // Made after the caller has built `bytes`, so the stream itself is not counted, only what
    // reading it adds.
    test::AllocationMeter meter;
    auto read = engine::NrbfReader(limits).Read(bytes);
    EXPECT_LE(meter.Peak(), AllocationBound(bytes.size())) << "for a stream of " << bytes.size() << " bytes";
    // An empty result means the stream was accepted, so callers test has_value() to learn that it
    // was refused.
    if (read.Ok()) return std::nullopt;
    return read.Error();
}

// An object[] root {reference to an int[], inline string}, the int[] after it.
StreamBuilder Start() {
    // Leaves the array's two element slots open: the caller must append two values, or a run of
    // nulls, before any further top-level record.
    StreamBuilder s;
    s.Header(1).Record(NrbfRecordType::ArraySingleObject).Int32(1).Int32(2);
    return s;
}
// Fills both slots of Start(). Object 2 is referred to before it is defined, so a reader has to
// resolve references after it has seen the later records.
Bytes Valid() {
    return Start()
        .Reference(2)
        .Record(NrbfRecordType::BinaryObjectString)
        .Int32(3)
        .String("s")
        .Int32Array(2, {1, 2})
        .End()
        .bytes;
}

// A chain of `n` object[] of one element, each referring to the next; the last holds null.
Bytes Chain(int n) {
    // The arrays are separate top-level records, so the depth comes from following references and
    // not from nesting in the bytes. Chain(3) is 1 -> 2 -> 3 -> null.
    StreamBuilder s;
    s.Header(1);
    for (int i = 1; i <= n; ++i) {
        s.Record(NrbfRecordType::ArraySingleObject).Int32(i).Int32(1);
        if (i < n)
            s.Reference(i + 1);
        else
            s.Null();
    }
    return s.End().bytes;
}

// `n` object[] of one element, each the inline element of the one before.
Bytes Nested(int n) {
    // No array is complete until the single null at the end fills the innermost one, which then
    // completes all those around it. A reader that recursed per record without a limit would use
    // stack in proportion to `n`.
    StreamBuilder s;
    s.Header(1);
    for (int i = 1; i <= n; ++i) s.Record(NrbfRecordType::ArraySingleObject).Int32(i).Int32(1);
    s.Null();
    return s.End().bytes;
}

// A class "C" of library 2 with one member of `type` (plus `info`), then the value bytes.
StreamBuilder OneMember(NrbfBinaryType type, const Bytes& info = {}) {
    // Stops just where the member's value belongs. The caller appends that value, then any objects
    // it refers to, then End().
    StreamBuilder s;
    s.Header(1)
        .Library(2, "L")
        .Record(NrbfRecordType::ClassWithMembersAndTypes)
        .Int32(1)
        .String("C")
        .Int32(1);
    // The order is fixed by the format: member names, their types, the extra type info, and last
    // the id of the library that holds the class.
    s.String("m").Type(type).Append(info).Int32(2);
    return s;
}
// The extra info of a Primitive or PrimitiveArray member is one byte that names the element type.
Bytes Info(NrbfPrimitiveType type) {
    return {static_cast<std::uint8_t>(type)};
}

// One malformed stream and the complaint it must cause. `name` only labels the failure output.
struct FaultCase {
    const char* name;
    // A function, so the bytes are built when the test reaches the case and not while the table is
    // set up.
    std::function<Bytes()> stream;
    const char* message;  // a part of the expected message
};

// Apart from the empty stream and the two made by altering the end of Valid(), each stream
// finishes with End(), so a missing MessageEnd cannot be reported in place of the fault under
// test.
const FaultCase faultCases[] = {
    {"empty", [] { return Bytes{}; }, "the stream is empty"},
    {"no header", [] { return StreamBuilder().Library(2, "L").End().bytes; }, "does not start with a header"},
    {"version 2.0", [] { return StreamBuilder().Byte(0).Int32(1).Int32(-1).Int32(2).Int32(0).End().bytes; },
     "unsupported stream version 2.0"},
    {"no MessageEnd",
     [] {
         // MessageEnd is a single byte, so dropping the last byte removes exactly that record and
         // leaves the others whole.
         auto b = Valid();
         b.pop_back();
         return b;
     },
     "before its MessageEnd"},
    {"bytes after MessageEnd",
     [] {
         auto b = Valid();
         b.push_back(0);
         return b;
     },
     "1 bytes follow"},
    {"unknown record type", [] { return StreamBuilder().Header().Byte(99).End().bytes; }, "record type 99"},
    {"method call record", [] { return StreamBuilder().Header().Byte(21).End().bytes; }, "record type 21"},
    {"reference at the top", [] { return StreamBuilder().Header().Reference(1).End().bytes; },
     "record type 9"},
    {"root not in the stream", [] { return StreamBuilder().Header(5).Int32Array(1, {}).End().bytes; },
     "root object 5 is not in the stream"},
    {"dangling reference", [] { return Start().Reference(7).Null().End().bytes; },
     "object 1 refers to object 7, which is not in the stream"},
    {"id defined twice",
     [] { return Start().Reference(2).Null().Int32Array(2, {}).Int32Array(2, {}).End().bytes; },
     "object id 2 is defined twice"},
    {"object id 0", [] { return StreamBuilder().Header().Int32Array(0, {}).End().bytes; }, "object id 0"},
    {"self reference", [] { return Start().Reference(1).Null().End().bytes; }, "reference cycle"},
    {"cycle of two",
     [] {
         // Object 1 holds object 2, whose only element refers back to 1. Both ids are defined, so
         // looking up ids is not enough to find this; the references have to be followed.
         return Start()
             .Reference(2)
             .Null()
             .Record(NrbfRecordType::ArraySingleObject)
             .Int32(2)
             .Int32(1)
             .Reference(1)
             .End()
             .bytes;
     },
     "reference cycle"},
    {"chain deeper than the limit", [] { return Chain(65); }, "deeper than 64"},
    {"records nested deeper than the limit", [] { return Nested(100000); }, "nest deeper than 64"},
    {"layout not defined",
     [] {
         // The first number is the new object's own id, the second the id of an earlier object
         // whose class layout it reuses. No object 5 came before.
         return StreamBuilder().Header().Record(NrbfRecordType::ClassWithId).Int32(1).Int32(5).End().bytes;
     },
     "no class layout was defined before by object 5"},
    {"library not defined",
     [] {
         StreamBuilder s;
         // With zero members there are no names or types, so the 9 right after the count is read
         // as the library id.
         s.Header().Record(NrbfRecordType::ClassWithMembersAndTypes).Int32(1).String("C").Int32(0).Int32(9);
         return s.End().bytes;
     },
     "library 9 is not defined"},
    {"library defined twice",
     [] { return StreamBuilder().Header().Library(2, "L").Library(2, "M").End().bytes; },
     "library id 2 is defined twice"},
    {"library without a name", [] { return StreamBuilder().Header().Library(2, "").End().bytes; },
     "has no name"},
    {"class without a name",
     [] {
         StreamBuilder s;
         s.Header()
             .Library(2, "L")
             .Record(NrbfRecordType::ClassWithMembersAndTypes)
             .Int32(1)
             .String("")
             .Int32(0);
         return s.Int32(2).End().bytes;
     },
     "a class has no name"},
    {"unknown binary type", [] { return OneMember(static_cast<NrbfBinaryType>(9)).End().bytes; },
     "unknown binary type 9"},
    {"unknown primitive type", [] { return OneMember(NrbfBinaryType::Primitive, {4}).Byte(0).End().bytes; },
     "unknown primitive type 4"},
    {"String as a primitive type",
     [] { return OneMember(NrbfBinaryType::PrimitiveArray, {18}).Null().End().bytes; },
     "unknown primitive type 18"},
    {"two dimensions",
     [] {
         StreamBuilder s;
         // After the id and the kind byte comes a rank of 2 with two lengths of 1. The kind byte 0
         // means a single-dimension array, which the rank contradicts.
         s.Header().Record(NrbfRecordType::BinaryArray).Int32(1).Byte(0).Int32(2).Int32(1).Int32(1);
         return s.Type(NrbfBinaryType::Object).Null().End().bytes;
     },
     "rank 1"},
    {"rectangular array",
     [] { return StreamBuilder().Header().Record(NrbfRecordType::BinaryArray).Int32(1).Byte(2).End().bytes; },
     "multi-dimensional"},
    {"negative length",
     [] {
         return StreamBuilder()
             .Header()
             .Record(NrbfRecordType::ArraySingleObject)
             .Int32(1)
             .Int32(-1)
             .End()
             .bytes;
     },
     "negative"},
    {"huge primitive array",
     [] {
         StreamBuilder s;
         // Claims 2,147,483,647 elements of 8 bytes, about 17 GB, with four bytes of data behind
         // it. The length must be compared with the bytes left before memory is reserved, or the
         // allocation bound fails.
         s.Header().Record(NrbfRecordType::ArraySinglePrimitive).Int32(1).Int32(0x7FFFFFFF);
         return s.Type(NrbfPrimitiveType::Int64).Int32(0).End().bytes;
     },
     "does not fit"},
    {"huge string",
     [] {
         StreamBuilder s;
         // String lengths are stored seven bits to a byte, lowest first. Four 0xFF bytes give 28
         // set bits and 0x07 three more, so the length is 0x7FFFFFFF while one character follows.
         s.Header().Record(NrbfRecordType::BinaryObjectString).Int32(1).Byte(0xFF).Byte(0xFF).Byte(0xFF);
         return s.Byte(0xFF).Byte(0x07).Byte('s').End().bytes;
     },
     "does not fit"},
    {"string length over five bytes",
     [] {
         StreamBuilder s;
         s.Header().Record(NrbfRecordType::BinaryObjectString).Int32(1);
         // The fifth byte adds five bits to the 28 before it, giving 0x1FFFFFFFF. That is more
         // than 32 bits can hold, so the length itself is refused before it is compared with the
         // bytes left.
         return s.Byte(0xFF).Byte(0xFF).Byte(0xFF).Byte(0xFF).Byte(0x1F).End().bytes;
     },
     "too large"},
    {"huge member count",
     [] {
         StreamBuilder s;
         s.Header().Library(2, "L").Record(NrbfRecordType::ClassWithMembersAndTypes).Int32(1).String("C");
         return s.Int32(0x7FFFFFFF).String("m").End().bytes;
     },
     "does not fit"},
    {"huge run of nulls",
     [] {
         StreamBuilder s;
         // Nulls can fill a long array from a record of a few bytes, so comparing the length with
         // the bytes left proves nothing here. A limit on the number of values has to stop it.
         s.Header().Record(NrbfRecordType::ArraySingleObject).Int32(1).Int32(0x7FFFFFFF);
         return s.Record(NrbfRecordType::ObjectNullMultiple).Int32(0x7FFFFFFF).End().bytes;
     },
     "more values than the reader allows"},
    {"runs of nulls over the value budget",
     [] {
         StreamBuilder s;
         // The same stream with 1000 in both places is accepted in TheBaseOfTheCasesIsValid, so
         // the default budget for a stream of this size lies between the two.
         s.Header().Record(NrbfRecordType::ArraySingleObject).Int32(1).Int32(2000);
         return s.Record(NrbfRecordType::ObjectNullMultiple).Int32(2000).End().bytes;
     },
     "more values than the reader allows"},
    {"run of nulls past the array",
     [] { return Start().Record(NrbfRecordType::ObjectNullMultiple256).Byte(3).End().bytes; },
     "runs past the end"},
    {"empty run of nulls",
     [] { return Start().Record(NrbfRecordType::ObjectNullMultiple256).Byte(0).End().bytes; }, "empty"},
    {"run of nulls for a member",
     [] {
         // A run stands for several values, but a member takes exactly one.
         return OneMember(NrbfBinaryType::Object)
             .Record(NrbfRecordType::ObjectNullMultiple256)
             .Byte(2)
             .End()
             .bytes;
     },
     "only stand in an array"},
    {"Boolean of 2",
     [] {
         return OneMember(NrbfBinaryType::Primitive, Info(NrbfPrimitiveType::Boolean)).Byte(2).End().bytes;
     },
     "neither 0 nor 1"},
    {"Char not UTF-8",
     [] {
         // 0xFF cannot begin any UTF-8 sequence.
         return OneMember(NrbfBinaryType::Primitive, Info(NrbfPrimitiveType::Char)).Byte(0xFF).End().bytes;
     },
     "a Char"},
    {"Char as a surrogate",
     [] {
         auto s = OneMember(NrbfBinaryType::Primitive, Info(NrbfPrimitiveType::Char));
         // These bytes have the shape of a three-byte sequence, but they decode to U+D800, a
         // surrogate, which UTF-8 does not allow.
         return s.Byte(0xED).Byte(0xA0).Byte(0x80).End().bytes;
     },
     "a Char is not valid UTF-8"},
    {"Decimal that is no number",
     [] {
         // A Decimal is stored as text, so the string is well formed and only its exponent
         // notation is at fault.
         return OneMember(NrbfBinaryType::Primitive, Info(NrbfPrimitiveType::Decimal))
             .String("1e5")
             .End()
             .bytes;
     },
     "is not a decimal number"},
    {"DateTime past 9999",
     [] {
         auto s = OneMember(NrbfBinaryType::Primitive, Info(NrbfPrimitiveType::DateTime));
         // The low half comes first, so the value is 0x3FFFFFFFFFFFFFFF: all 62 tick bits set and
         // the two kind bits above them clear. That is about 4.6e18 ticks, where the year 9999
         // ends near 3.2e18.
         return s.Int32(-1).Int32(0x3FFFFFFF).End().bytes;
     },
     "past the year 9999"},
    {"boxed primitive for a String",
     [] {
         auto s = OneMember(NrbfBinaryType::String);
         return s.Record(NrbfRecordType::MemberPrimitiveTyped)
             .Type(NrbfPrimitiveType::Int32)
             .Int32(5)
             .End()
             .bytes;
     },
     "a boxed primitive cannot stand for a String"},
    {"String member referring to an int[]",
     [] { return OneMember(NrbfBinaryType::String).Reference(3).Int32Array(3, {}).End().bytes; },
     "no String"},
    {"int[] member referring to a bool[]",
     [] {
         // Both sides are primitive arrays, so the element type must be compared too. The array is
         // empty and defined after the member, so the check cannot rely on its elements or on the
         // order of records.
         auto s = OneMember(NrbfBinaryType::PrimitiveArray, Info(NrbfPrimitiveType::Int32)).Reference(3);
         return s.Record(NrbfRecordType::ArraySinglePrimitive)
             .Int32(3)
             .Int32(0)
             .Type(NrbfPrimitiveType::Boolean)
             .End()
             .bytes;
     },
     "no PrimitiveArray Int32"},
    {"MessageEnd as a value", [] { return OneMember(NrbfBinaryType::Object).End().End().bytes; },
     "record type 11 cannot stand for a value"},
};

// The allocation bounds below mean something only if the meter sees the heap.
// Shows a block to the compiler as used: clang may leave out an allocation that nothing reads.
void Use(const std::vector<char>& block) {
    // Emits no instruction. Passing the pointer lets the address escape, and the "memory" clobber
    // makes the compiler assume the contents are read, so the allocation and the fill must both
    // happen.
    asm volatile("" : : "r"(block.data()) : "memory");
}

TEST(NrbfReaderFaults, TheMeterSeesWhatIsAllocatedWhileItLives) {
    // Declared outside the block so that the reading outlives the meter it came from.
    std::size_t outer = 0;
    {
        test::AllocationMeter meter;
        {
            std::vector<char> block(1 << 20, 'x');
            Use(block);
            // Starts while the 1 MiB block is already in use, so it must read zero at first and
            // later count `small` alone. This shows that a nested meter has a start and a peak of
            // its own.
            test::AllocationMeter inner;
            EXPECT_EQ(inner.Peak(), 0u);
            std::vector<char> small(1000, 'y');
            Use(small);
            EXPECT_GE(inner.Peak(), 1000u);
            EXPECT_LT(inner.Peak(), 1u << 20);
        }
        // Both vectors are freed and the inner meter is gone by now. The peak must still include
        // the block, so neither freeing memory nor closing a nested watch may lower it.
        outer = meter.Peak();
    }
    EXPECT_GE(outer, std::size_t{1} << 20);
}

TEST(NrbfReaderFaults, EachIsRefusedWithItsReasonAndPlace) {
    for (const auto& c : faultCases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.stream();
        const auto error = ReadMetered(bytes);
        // Fatal, because the lines below read through the optional. The first stream wrongly
        // accepted therefore ends the loop, and later cases do not run.
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->message.find(c.message), std::string::npos) << error->Describe();
        if (error->offset != engine::NrbfError::noOffset) {
            // The end itself is allowed, since a stream that stops too early can fail just past
            // its last byte; for the empty stream, 0 is the only offset that passes.
            EXPECT_LE(error->offset, bytes.size());
        }
    }
}

// The control for the table: if these were refused too, its cases would prove nothing. Chain(64)
// against Chain(65) also pins the default depth limit to the exact step.
TEST(NrbfReaderFaults, TheBaseOfTheCasesIsValid) {
    EXPECT_FALSE(ReadMetered(Valid()).has_value());
    EXPECT_FALSE(ReadMetered(Chain(64)).has_value());
    EXPECT_FALSE(ReadMetered(Nested(63)).has_value());
    StreamBuilder nulls;
    nulls.Header().Record(NrbfRecordType::ArraySingleObject).Int32(1).Int32(1000);
    EXPECT_FALSE(
        ReadMetered(nulls.Record(NrbfRecordType::ObjectNullMultiple).Int32(1000).End().bytes).has_value());
}

TEST(NrbfReaderLimits, AreTheCallersToSet) {
    // Refused under the default depth of 64. Naming one limit leaves the other at its default, so
    // each line here tests a single setting.
    EXPECT_FALSE(ReadMetered(Chain(100), {.maxDepth = 100}).has_value());
    const auto error = ReadMetered(Valid(), {.maxValues = 1});
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->message.find("more values"), std::string::npos);
}

const Bytes& SampleGraph() {
    // Read once, on first use. If ReadFile throws, the static stays unset, so that test fails and
    // the next caller tries again.
    static const Bytes bytes = test::ReadFile(std::string(BRAMBLE_TEST_DIR) + "/fixtures/sample-graph.dat");
    return bytes;
}

TEST(NrbfReaderFaults, EveryShorterStreamIsRefused) {
    const Bytes& full = SampleGraph();
    for (std::size_t size = 0; size < full.size(); ++size) {
        // A vector of its own for each length, so a read past the end leaves the buffer and does
        // not quietly find the rest of the sample.
        const Bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_TRUE(ReadMetered(prefix).has_value()) << "read " << size << " bytes";
    }
}

// Every byte changed to a few values: whatever reads must write, and what it writes must read.
TEST(NrbfReaderFaults, ChangedBytesNeverCrashOrOverAllocate) {
    const Bytes& full = SampleGraph();
    std::size_t accepted = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        // A value may equal the byte already there, in which case the unchanged sample is read and
        // counts as accepted. The flipped lowest bit guarantees at least one real change per byte:
        // 0x00 gives 0x00, 0xFF, 0x7F and 0x01.
        for (const std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x7F},
                                         static_cast<std::uint8_t>(full[i] ^ 0x01)}) {
            Bytes changed = full;
            changed[i] = value;
            // A refusal is a good outcome here; the allocation bound was checked either way.
            if (ReadMetered(changed).has_value()) continue;
            ++accepted;
            // Read a second time because ReadMetered returns only the error and drops the graph.
            const auto graph = engine::NrbfReader().Read(changed);
            const auto written = engine::NrbfWriter::Write(graph.Value());
            ASSERT_TRUE(written.Ok()) << "byte " << i << ": " << written.Error().Describe();
            const auto again = engine::NrbfReader().Read(written.Value());
            ASSERT_TRUE(again.Ok()) << "byte " << i << ": " << again.Error().Describe();
            // Compares two outputs of the writer, not its output with `changed`, since the input
            // need not be laid out as the writer would do it. Equal bytes show that nothing the
            // writer records was lost on the way.
            EXPECT_EQ(engine::NrbfWriter::Write(again.Value()).Value(), written.Value()) << "byte " << i;
        }
    }
    // Changed values inside strings and numbers still read.
    EXPECT_GT(accepted, 100u);
}

}  // namespace
