// Streams written by the .NET runtime's own formatter: we read them, and write the same bytes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/serialization/nrbf_reader.h"
#include "engine/serialization/nrbf_writer.h"
#include "tests/engine/serialization/fixture_file.h"

namespace {

using namespace engine;

std::vector<std::uint8_t> Fixture(const std::string& name) {
    return test::ReadFile(std::string(BRAMBLE_TEST_DIR) + "/fixtures/" + name);
}

NrbfGraph ReadOrFail(const std::vector<std::uint8_t>& bytes) {
    auto read = NrbfReader().Read(bytes);
    // ADD_FAILURE marks the test as failed but does not stop it, and the caller then gets an empty
    // graph. Callers that look objects up with at() stop there with an exception.
    if (!read.Ok()) ADD_FAILURE() << read.Error().Describe();
    return read.Ok() ? read.Value() : NrbfGraph{};
}

// Member `name` of the class object at `object`.
const NrbfValue& Member(const NrbfGraph& graph, std::size_t object, const std::string& name) {
    // A wrong index or an object of another kind throws here, which fails the test instead of
    // reading a wrong object.
    const auto& instance = std::get<NrbfClassObject>(graph.objects.at(object));
    const auto& layout = graph.classes.at(instance.classIndex);
    // Names are kept in the layout and values in the instance, in the same order, so index i pairs
    // them. Several instances can share one layout.
    for (std::size_t i = 0; i < layout.members.size(); ++i) {
        if (layout.members[i].name == name) return instance.values[i];
    }
    throw std::runtime_error("no member " + name);
}

// The result is an index into graph.objects, not the id used in the stream. A null or a primitive
// throws, so this also checks that the value is a reference.
std::size_t Target(const NrbfValue& value) {
    return std::get<NrbfReference>(value).object;
}

template <class T>
T Primitive(const NrbfValue& value) {
    // There are two variants to open: the value must hold a primitive, and the primitive must hold
    // exactly T. Asking for an int32 where a uint16 is stored throws, so each use checks the type
    // as well as the number.
    return std::get<T>(std::get<NrbfPrimitive>(value));
}

class FormatterFile : public testing::TestWithParam<const char*> {};

// Equal bytes are a stricter test than equal graphs: ids, record order and the way runs of nulls
// are stored must all come out as the formatter wrote them.
TEST_P(FormatterFile, WritesTheSameBytesBack) {
    const auto bytes = Fixture(GetParam());
    const NrbfGraph graph = ReadOrFail(bytes);
    const auto written = NrbfWriter::Write(graph);
    ASSERT_TRUE(written.Ok()) << written.Error().Describe();
    EXPECT_EQ(written.Value(), bytes);
}

// sample-struct.dat is not listed because its inline struct is written back as a referenced
// object; its own test compares graphs instead.
INSTANTIATE_TEST_SUITE_P(Mono, FormatterFile,
                         testing::Values("sample-graph.dat", "sample-string-root.dat", "library-order.dat",
                                         "library-in-array.dat"));

TEST(FormatterFiles, SampleGraphReadsAsWritten) {
    const NrbfGraph g = ReadOrFail(Fixture("sample-graph.dat"));
    // These two stop the test on failure, since the lines below index into the graph on the
    // strength of them.
    ASSERT_EQ(g.objects.size(), 25u);
    ASSERT_EQ(g.root, 0u);
    EXPECT_EQ(g.classes[0].name, "Holder");
    EXPECT_EQ(g.classes[0].libraryName, "Sample, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");

    // One string instance behind two members; null; a boxed int; one shared object behind two members.
    EXPECT_EQ(std::get<NrbfString>(g.objects[Target(Member(g, 0, "name"))]).value, "h\xC3\xA9llo");
    // Equal references hold the same object index, so this shows one shared object and not two
    // with equal contents.
    EXPECT_EQ(Member(g, 0, "sameName"), Member(g, 0, "name"));
    EXPECT_EQ(Member(g, 0, "nothing"), NrbfValue(NrbfNull{}));
    // A boxed int is stored as a plain primitive value in the member, with no object of its own to
    // follow.
    EXPECT_EQ(Primitive<std::int32_t>(Member(g, 0, "boxed")), 42);
    EXPECT_EQ(Member(g, 0, "samePart"), Member(g, 0, "part"));
    const std::size_t part = Target(Member(g, 0, "part"));
    // Nine characters take in the comma, so a longer library name with the same beginning would
    // not match.
    EXPECT_EQ(g.classes[std::get<NrbfClassObject>(g.objects[part]).classIndex].libraryName.substr(0, 9),
              "OtherLib,");
    EXPECT_EQ(Primitive<std::int32_t>(Member(g, part, "id")), 7);

    // Every primitive type.
    const std::size_t every = Target(Member(g, 0, "every"));
    EXPECT_TRUE(Primitive<bool>(Member(g, every, "b")));
    EXPECT_EQ(Primitive<std::uint8_t>(Member(g, every, "by")), 200);
    EXPECT_EQ(Primitive<char16_t>(Member(g, every, "c")), u'A');
    EXPECT_EQ(Primitive<char16_t>(Member(g, every, "c2")), u'\u00e9');
    EXPECT_EQ(Primitive<char16_t>(Member(g, every, "c3")), u'\u20ac');
    // A Decimal is kept as text, so the last zero of -12.50 survives and can be written back.
    EXPECT_EQ(Primitive<NrbfDecimal>(Member(g, every, "d")).text, "-12.50");
    EXPECT_EQ(Primitive<double>(Member(g, every, "db")), 0.1);
    EXPECT_EQ(Primitive<std::int16_t>(Member(g, every, "s")), -2);
    EXPECT_EQ(Primitive<std::int32_t>(Member(g, every, "i")), -70000);
    // This number needs more than 32 bits, so a value cut to an int would show.
    EXPECT_EQ(Primitive<std::int64_t>(Member(g, every, "l")), -5000000000);
    EXPECT_EQ(Primitive<std::int8_t>(Member(g, every, "sb")), -100);
    EXPECT_EQ(Primitive<float>(Member(g, every, "f")), 1.5f);
    // A tick is 100 nanoseconds, so this is 3723 seconds, or 1:02:03.
    EXPECT_EQ(Primitive<NrbfTimeSpan>(Member(g, every, "ts")).ticks, 37230000000);
    // 2020-01-02 03:04:05 is 637135310450000000 ticks; kind UTC is 1 in the top two bits.
    EXPECT_EQ(Primitive<NrbfDateTime>(Member(g, every, "dt")).bits, 637135310450000000ull | (1ull << 62));
    EXPECT_EQ(Primitive<std::uint16_t>(Member(g, every, "us")), 65000);
    EXPECT_EQ(Primitive<std::uint32_t>(Member(g, every, "ui")), 4000000000u);
    // Above the largest signed 64-bit value, about 9.2e18, so it must be kept unsigned.
    EXPECT_EQ(Primitive<std::uint64_t>(Member(g, every, "ul")), 18000000000000000000ull);

    // object[] with boxed values and a run of three nulls.
    const auto& mixed = std::get<NrbfObjectArray>(g.objects[Target(Member(g, 0, "mixed"))]);
    EXPECT_EQ(mixed.elementType, NrbfType::Object());
    // A run of nulls becomes one element per null, so the values after it keep their array index:
    // the part at 5 and 2.5 at 6.
    ASSERT_EQ(mixed.elements.size(), 7u);
    EXPECT_EQ(Primitive<std::int32_t>(mixed.elements[0]), 1);
    EXPECT_EQ(mixed.elements[4], NrbfValue(NrbfNull{}));
    EXPECT_EQ(Target(mixed.elements[5]), part);
    EXPECT_EQ(Primitive<double>(mixed.elements[6]), 2.5);

    // Part[303]: 301 nulls in one run.
    const auto& parts = std::get<NrbfObjectArray>(g.objects[Target(Member(g, 0, "parts"))]);
    EXPECT_EQ(parts.elementType.binaryType, NrbfBinaryType::Class);
    ASSERT_EQ(parts.elements.size(), 303u);
    EXPECT_EQ(Target(parts.elements[0]), part);
    // The two others are real references. A run of 301 is too long for the one-byte count of
    // ObjectNullMultiple256, so it exercises the record with a four-byte count.
    EXPECT_EQ(std::count(parts.elements.begin(), parts.elements.end(), NrbfValue(NrbfNull{})), 301);

    // int[][] and the primitive arrays.
    const auto& jagged = std::get<NrbfObjectArray>(g.objects[Target(Member(g, 0, "jagged"))]);
    // The outer array holds references, and each inner int[] is an object of its own.
    EXPECT_EQ(jagged.elementType, NrbfType::PrimitiveArray(NrbfPrimitiveType::Int32));
    EXPECT_EQ(std::get<NrbfPrimitiveArray>(g.objects[Target(jagged.elements[0])]).values,
              NrbfPrimitiveValues(std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(std::get<NrbfPrimitiveArray>(g.objects[Target(Member(g, 0, "chars"))]).values,
              NrbfPrimitiveValues(std::vector<char16_t>{u'x', u'\u00e9', u'\u20ac'}));
    const auto& decimals = std::get<NrbfPrimitiveArray>(g.objects[Target(Member(g, 0, "decimals"))]).values;
    EXPECT_EQ(decimals, NrbfPrimitiveValues(std::vector<NrbfDecimal>{{"1.0"}, {"-0.001"}}));

    // The second Holder reuses the first one's layout; the list is a runtime class.
    const std::size_t next = Target(Member(g, 0, "next"));
    EXPECT_EQ(std::get<NrbfClassObject>(g.objects[next]).classIndex, 0u);
    const std::size_t list = Target(Member(g, 0, "list"));
    EXPECT_EQ(g.classes[std::get<NrbfClassObject>(g.objects[list]).classIndex].libraryName, "");
    // `_size` is the number of items a .NET List holds, which it keeps apart from the length of
    // its backing array.
    EXPECT_EQ(Primitive<std::int32_t>(Member(g, list, "_size")), 3);
}

TEST(FormatterFiles, InlineStructsReadAsObjects) {
    const NrbfGraph g = ReadOrFail(Fixture("sample-struct.dat"));
    EXPECT_EQ(Primitive<std::int32_t>(Member(g, 0, "before")), 1);
    EXPECT_EQ(Primitive<std::int32_t>(Member(g, 0, "after")), 6);
    // `where` is stored inline in its holder and `boxedPoint` as an object, yet both are reached
    // through a reference, so code using the graph need not tell them apart.
    const std::size_t where = Target(Member(g, 0, "where"));
    const std::size_t boxed = Target(Member(g, 0, "boxedPoint"));
    EXPECT_EQ(Primitive<std::int32_t>(Member(g, where, "y")), 3);
    EXPECT_EQ(Primitive<std::int32_t>(Member(g, boxed, "x")), 4);
    // The boxed point's ClassWithId record names the inline struct's (negative) id as its layout.
    EXPECT_EQ(std::get<NrbfClassObject>(g.objects[where]).classIndex,
              std::get<NrbfClassObject>(g.objects[boxed]).classIndex);

    // Written back with the struct as a referenced object, it reads as the same graph.
    const auto written = NrbfWriter::Write(g);
    ASSERT_TRUE(written.Ok());
    // Graphs are compared, not bytes, because the struct's record has moved.
    EXPECT_EQ(ReadOrFail(written.Value()), g);
}

}  // namespace
