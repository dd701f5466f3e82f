// Conforming streams in forms our writer does not use: each reads, and writes to a stream that
// reads back as the same graph.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/serialization/nrbf_reader.h"
#include "engine/serialization/nrbf_writer.h"
#include "tests/engine/serialization/nrbf_stream_builder.h"

namespace {

using namespace engine;
using Bytes = std::vector<std::uint8_t>;
using test::StreamBuilder;

// One row of the table. The stream is built only when the test calls it, and the check sees the
// graph from the first read, before anything is written. An ASSERT inside a check leaves only that
// lambda, so the test still goes on to the write.
struct Form {
    const char* name;
    std::function<Bytes()> stream;
    std::function<void(const NrbfGraph&)> check;
};

// Takes the root by its index in the graph, which is not its id in the stream. std::get throws if
// the root is not a class object, so only checks of forms with a class as root can use this.
const NrbfClassObject& Root(const NrbfGraph& g) {
    return std::get<NrbfClassObject>(g.objects[g.root]);
}

const Form forms[] = {
    {"runtime class without member types",
     [] {
         StreamBuilder s;
         // This record gives member names but neither their types nor a library id. That is why
         // the check expects an empty library name and members declared Object, while each value
         // brings its own type in a MemberPrimitiveTyped record.
         s.Header().Record(NrbfRecordType::SystemClassWithMembers).Int32(1).String("System.Version").Int32(2);
         s.String("_Major").String("_Minor");
         s.Record(NrbfRecordType::MemberPrimitiveTyped).Type(NrbfPrimitiveType::Int32).Int32(4);
         return s.Record(NrbfRecordType::MemberPrimitiveTyped)
             .Type(NrbfPrimitiveType::Int32)
             .Int32(8)
             .End()
             .bytes;
     },
     [](const NrbfGraph& g) {
         EXPECT_EQ(g.classes[0].libraryName, "");
         EXPECT_EQ(g.classes[0].members[1].type, NrbfType::Object());
         EXPECT_EQ(Root(g).values[1], NrbfValue(NrbfPrimitive(std::int32_t{8})));
     }},
    {"library record between member values",
     [] {
         StreamBuilder s;
         // Box has two Object members. The null fills the first, and the inline Inner object fills
         // the second. The library record between them must not be counted as a value, or Inner
         // would no longer land in its member.
         s.Header().Library(2, "A").ObjectClass(1, "Box", {"a", "b"}, 2).Null();
         s.Library(3, "B").ObjectClass(4, "Inner", {},
                                       3);  // the inline object's library comes just before it
         return s.End().bytes;
     },
     [](const NrbfGraph& g) {
         ASSERT_EQ(g.objects.size(), 2u);
         EXPECT_EQ(g.classes[1].libraryName, "B");
     }},
    {"string lengths of two and three bytes, and a longer form than needed",
     [] {
         StreamBuilder s;
         s.Header().Record(NrbfRecordType::ArraySingleString).Int32(1).Int32(3);
         // 200 needs the prefix C8 01, and 20000 needs A0 9C 01, with the low seven bits first and
         // the high bit set on each byte but the last.
         s.Record(NrbfRecordType::BinaryObjectString).Int32(2).String(std::string(200, 'a'));
         s.Record(NrbfRecordType::BinaryObjectString).Int32(3).String(std::string(20000, 'b'));
         // Written byte by byte because String() would give the length 2 as one byte. Here 82 80
         // 00 adds up to 2 + 0 + 0, so the two trailing groups change nothing and the text is
         // still "hi".
         s.Record(NrbfRecordType::BinaryObjectString)
             .Int32(4)
             .Byte(0x82)
             .Byte(0x80)
             .Byte(0x00)
             .Byte('h')
             .Byte('i');
         return s.End().bytes;
     },
     [](const NrbfGraph& g) {
         EXPECT_EQ(std::get<NrbfString>(g.objects[1]).value.size(), 200u);
         EXPECT_EQ(std::get<NrbfString>(g.objects[2]).value.size(), 20000u);
         EXPECT_EQ(std::get<NrbfString>(g.objects[3]).value, "hi");
     }},
    {"BinaryArray forms of one-dimension arrays",
     [] {
         StreamBuilder s;
         // After the id come the array kind, a rank of 1, the single length of 2 and the element
         // type. An Object element type is followed by nothing more, so the next record is already
         // the first element.
         s.Header()
             .Record(NrbfRecordType::BinaryArray)
             .Int32(1)
             .Byte(0)
             .Int32(1)
             .Int32(2)
             .Type(NrbfBinaryType::Object);
         // This array is the first element of the one above, and the Null after its values is the
         // second. Its values are bare little-endian pairs without records: 01 00 is 1 and FF FF
         // is -1.
         s.Record(NrbfRecordType::BinaryArray)
             .Int32(2)
             .Byte(0)
             .Int32(1)
             .Int32(2)
             .Type(NrbfBinaryType::Primitive);
         s.Type(NrbfPrimitiveType::Int16).Byte(1).Byte(0).Byte(0xFF).Byte(0xFF);
         return s.Null().End().bytes;
     },
     [](const NrbfGraph& g) {
         EXPECT_EQ(std::get<NrbfObjectArray>(g.objects[0]).elementType, NrbfType::Object());
         EXPECT_EQ(std::get<NrbfPrimitiveArray>(g.objects[1]).values,
                   NrbfPrimitiveValues(std::vector<std::int16_t>{1, -1}));
     }},
    {"nulls one by one and in runs",
     [] {
         StreamBuilder s;
         // The three forms have to fill the array exactly: 1 + 2 + 297 = 300. The middle record
         // has a one-byte count, the last a four-byte one.
         s.Header().Record(NrbfRecordType::ArraySingleObject).Int32(1).Int32(300).Null();
         s.Record(NrbfRecordType::ObjectNullMultiple256)
             .Byte(2)
             .Record(NrbfRecordType::ObjectNullMultiple)
             .Int32(297);
         return s.End().bytes;
     },
     [](const NrbfGraph& g) {
         EXPECT_EQ(std::get<NrbfObjectArray>(g.objects[0]).elements, std::vector<NrbfValue>(300, NrbfNull{}));
     }},
    {"objects defined before and after the references to them",
     [] {
         StreamBuilder s;
         // The root has id 5 although array 2 stands before it in the stream, and array 3 is
         // referred to before it is defined.
         s.Header(5).Int32Array(2, {7}).Library(9, "L").ObjectClass(5, "Pair", {"first", "second"}, 9);
         return s.Reference(2).Reference(3).Int32Array(3, {8}).End().bytes;
     },
     [](const NrbfGraph& g) {
         // References in the graph are indexes into its objects, not stream ids: ids 2 and 3 have
         // become 1 and 2. Array 2 does not get index 0 although it was read first.
         EXPECT_EQ(Root(g).values, (std::vector<NrbfValue>{NrbfReference{1}, NrbfReference{2}}));
         EXPECT_EQ(std::get<NrbfPrimitiveArray>(g.objects[2]).values,
                   NrbfPrimitiveValues(std::vector<std::int32_t>{8}));
     }},
};

// Only the graphs are compared, not the bytes, since the writer picks its own forms and its stream
// may differ from the input. A failed ASSERT here ends the whole test, so the forms after it do
// not run; the trace names the one that failed.
TEST(NrbfReaderForms, ConformingStreamsReadAndWriteBack) {
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        const auto read = NrbfReader().Read(form.stream());
        ASSERT_TRUE(read.Ok()) << read.Error().Describe();
        form.check(read.Value());
        const auto written = NrbfWriter::Write(read.Value());
        ASSERT_TRUE(written.Ok()) << written.Error().Describe();
        const auto again = NrbfReader().Read(written.Value());
        ASSERT_TRUE(again.Ok()) << again.Error().Describe();
        EXPECT_EQ(again.Value(), read.Value());
    }
}

}  // namespace
