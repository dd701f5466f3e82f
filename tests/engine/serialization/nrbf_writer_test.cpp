// Graphs built in code: written and read back unchanged, or refused when they cannot be written.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/serialization/nrbf_reader.h"
#include "engine/serialization/nrbf_writer.h"

namespace {

using namespace engine;

// A save-like graph with every kind of object, listed in the order the writer meets them.
NrbfGraph BuiltGraph() {
    // The indexes matter: the root's references come first (1 to 5), then those of object 2 (6),
    // object 3 (7 to 9) and object 9 (10). Reading back gives the same graph only if the objects
    // keep this order, and the fault table below picks objects by these numbers.
    NrbfGraph g;
    // Values are matched to members by position, so the order here must agree with the value lists
    // of objects 0 and 5. The last member has the class's own type, which lets one save point to
    // another.
    const std::size_t save =
        g.AddClass({"Game.Save",
                    "Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null",
                    {{"title", NrbfType::String()},
                     {"score", NrbfType::Primitive(NrbfPrimitiveType::Int64)},
                     {"tags", NrbfType::StringArray()},
                     {"grid", NrbfType::ObjectArray()},
                     {"version", NrbfType::SystemClass("System.Version")},
                     {"extra", NrbfType::Object()},
                     {"previous", NrbfType::Class("Game.Save",
                                                  "Game, Version=1.0.0.0, "
                                                  "Culture=neutral, PublicKeyToken=null")}}});
    const std::size_t version =
        g.AddClass({"System.Version", "", {{"_Major", NrbfType::Primitive(NrbfPrimitiveType::Int32)}}});
    // Only wraps an index, so an object can refer to one that is added further down.
    const auto ref = [](std::size_t i) { return NrbfValue(NrbfReference{i}); };
    const NrbfValue null = NrbfNull{};
    // The score is too large for 32 bits, so a value cut to four bytes would show. The Object
    // member holds a decimal directly, with a trailing zero in its text that has to survive the
    // round trip.
    g.AddObject(NrbfClassObject{save,
                                {ref(1), NrbfPrimitive(std::int64_t{-9'000'000'000}), ref(2), ref(3), ref(4),
                                 NrbfPrimitive(NrbfDecimal{"2.50"}), ref(5)}});        // 0
    g.AddObject(NrbfString{"Hills"});                                                  // 1
    // Object 6 appears twice and object 1 is also the title of the save, so shared strings must
    // come back as references to one object and not as copies.
    g.AddObject(NrbfObjectArray{NrbfType::String(), {ref(6), null, ref(1), ref(6)}});  // 2
    std::vector<NrbfValue> grid{ref(7), NrbfPrimitive(true), ref(8)};
    // With these nulls the array has 3 + 300 + 1 = 304 elements. The run is longer than a one-byte
    // count can hold, and the reference after it shows whether the run was counted right.
    grid.insert(grid.end(), 300, null);
    grid.push_back(ref(9));
    g.AddObject(NrbfObjectArray{NrbfType::Object(), grid});                   // 3
    g.AddObject(NrbfClassObject{version, {NrbfPrimitive(std::int32_t{4})}});  // 4
    // A second object of the same class. Its references may all be null, but the score has to hold
    // a primitive even here.
    g.AddObject(
        NrbfClassObject{save, {null, NrbfPrimitive(std::int64_t{1}), null, null, null, null, null}});    // 5
    g.AddObject(NrbfString{"fast"});                                                                     // 6
    g.AddObject(NrbfPrimitiveArray{std::vector<std::int32_t>{3, 2, 1}});                                 // 7
    // The three characters take one, two and three bytes in UTF-8, so the byte count differs from
    // the element count.
    g.AddObject(NrbfPrimitiveArray{std::vector<char16_t>{u'b', u'\u00e9', u'\u20ac'}});                  // 8
    // A jagged array: its elements are references to Double arrays or null, never the numbers
    // themselves.
    g.AddObject(NrbfObjectArray{NrbfType::PrimitiveArray(NrbfPrimitiveType::Double), {ref(10), null}});  // 9
    g.AddObject(NrbfPrimitiveArray{std::vector<double>{-0.5, 1e-300}});                                  // 10
    return g;
}

TEST(NrbfWriter, BuiltGraphReadsBackUnchanged) {
    const NrbfGraph graph = BuiltGraph();
    const auto bytes = NrbfWriter::Write(graph);
    ASSERT_TRUE(bytes.Ok()) << bytes.Error().Describe();
    const auto read = NrbfReader().Read(bytes.Value());
    ASSERT_TRUE(read.Ok()) << read.Error().Describe();
    EXPECT_EQ(read.Value(), graph);
    // Writing the graph that was read must give the same bytes again, so the output depends on the
    // graph alone.
    EXPECT_EQ(NrbfWriter::Write(read.Value()).Value(), bytes.Value());
}

TEST(NrbfWriter, LeavesOutWhatTheRootDoesNotReach) {
    NrbfGraph graph;
    graph.AddObject(NrbfPrimitiveArray{std::vector<bool>{true}});
    // Copied before the string is added, so the two graphs differ only in an object nothing refers
    // to. Equal bytes show that it was skipped.
    const NrbfGraph alone = graph;
    graph.AddObject(NrbfString{"unreached"});
    EXPECT_EQ(NrbfWriter::Write(graph).Value(), NrbfWriter::Write(alone).Value());
}

// A change that spoils a good graph in one place, and a piece of the message the writer must then
// give.
struct GraphFault {
    const char* name;
    std::function<void(NrbfGraph&)> change;
    const char* message;
};

// Each change relies on the object numbers in BuiltGraph; if those move, std::get throws or
// another object is spoiled. Object 7 is the Int32 array, so it fits neither a String member nor
// an element declared as a Double array. The cycle runs from object 0 through its grid, object 3,
// back to 0.
const GraphFault graphFaults[] = {
    {"root out of range", [](NrbfGraph& g) { g.root = 99; }, "the root is not in the graph"},
    {"class out of range", [](NrbfGraph& g) { std::get<NrbfClassObject>(g.objects[4]).classIndex = 9; },
     "its class is not in the graph"},
    {"too few values", [](NrbfGraph& g) { std::get<NrbfClassObject>(g.objects[4]).values.clear(); },
     "has 0 values for the 1 members"},
    {"primitive of another type",
     [](NrbfGraph& g) { std::get<NrbfClassObject>(g.objects[0]).values[1] = NrbfPrimitive(std::int32_t{1}); },
     "holds a Int32, declared Primitive Int64"},
    {"null for a primitive",
     [](NrbfGraph& g) { std::get<NrbfClassObject>(g.objects[0]).values[1] = NrbfNull{}; },
     "holds no primitive"},
    {"primitive for a string",
     [](NrbfGraph& g) { std::get<NrbfClassObject>(g.objects[0]).values[0] = NrbfPrimitive(true); },
     "holds a primitive Boolean, declared String"},
    {"string member referring to an array",
     [](NrbfGraph& g) { std::get<NrbfClassObject>(g.objects[0]).values[0] = NrbfReference{7}; },
     "refers to an object that is no String"},
    {"string array holding another array",
     [](NrbfGraph& g) { std::get<NrbfClassObject>(g.objects[0]).values[2] = NrbfReference{3}; },
     "no StringArray"},
    {"jagged array of the wrong element type",
     [](NrbfGraph& g) { std::get<NrbfObjectArray>(g.objects[9]).elements[0] = NrbfReference{7}; },
     "no PrimitiveArray Double"},
    {"reference out of range",
     [](NrbfGraph& g) { std::get<NrbfObjectArray>(g.objects[3]).elements[0] = NrbfReference{99}; },
     "not in the graph"},
    {"cycle", [](NrbfGraph& g) { std::get<NrbfObjectArray>(g.objects[3]).elements[0] = NrbfReference{0}; },
     "reference cycle"},
    {"object array of primitives",
     [](NrbfGraph& g) {
         // Only the declared element type changes and the elements stay as they were, so the
         // refusal is about the declaration itself.
         std::get<NrbfObjectArray>(g.objects[3]).elementType = NrbfType::Primitive(NrbfPrimitiveType::Int32);
     },
     "cannot have primitive elements"},
    {"half a surrogate pair",
     [](NrbfGraph& g) { std::get<NrbfPrimitiveArray>(g.objects[8]).values = std::vector<char16_t>{0xD800}; },
     "surrogate"},
    {"decimal text that is no number",
     [](NrbfGraph& g) {
         // Member 5 is declared Object and may hold a decimal, so only the text can be at fault:
         // "2.50" is accepted there, but an exponent is not.
         std::get<NrbfClassObject>(g.objects[0]).values[5] = NrbfPrimitive(NrbfDecimal{"1e5"});
     },
     "not a decimal number"},
    {"class type without a library", [](NrbfGraph& g) { g.classes[0].members[6].type.libraryName.clear(); },
     "a class without a name or library"},
};

TEST(NrbfWriter, RefusesGraphsItCannotWrite) {
    for (const auto& fault : graphFaults) {
        SCOPED_TRACE(fault.name);
        // Built anew for every row, so one fault never carries over to the next.
        NrbfGraph graph = BuiltGraph();
        fault.change(graph);
        const auto bytes = NrbfWriter::Write(graph);
        ASSERT_FALSE(bytes.Ok());
        // Looks for part of the message only, which leaves room for the writer to say where in the
        // graph the fault lies.
        EXPECT_NE(bytes.Error().message.find(fault.message), std::string::npos) << bytes.Error().message;
    }
}

}  // namespace
