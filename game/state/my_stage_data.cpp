/*
 * Converts stage records to and from the bytes of a save file, going through an NRBF object graph
 * in both directions. Encoding adds one class layout, then each stage's arrays, its record and
 * finally the root array, and hands the graph to the writer. Decoding reads the graph, checks the
 * root and runs one RecordDecoder per element; the decoders share a set of flags that marks the
 * objects already used. The first fault ends decoding, and no partly decoded records reach the
 * caller. Both directions rely on the same member table, so a change to it affects reading and
 * writing alike.
 */
#include "game/state/my_stage_data.h"

#include <array>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/serialization/nrbf_graph.h"
#include "engine/serialization/nrbf_reader.h"
#include "engine/serialization/nrbf_writer.h"

namespace game {
namespace {

using engine::NrbfPrimitiveType;
using engine::NrbfType;

constexpr std::size_t memberCount = 8;
// The position in this table is the member's index everywhere below: MemberType, the order in
// which EncodeStageData pushes values, and the numbers Decode passes on. Reordering it means
// changing all of them together.
constexpr std::array<const char*, memberCount> memberNames = {
    "currentStageActive",
    "numberOfStars",
    "numberOfLevelsUnlocked",
    "numberOfStarsObtainedInEachLevel",
    "isAllHoneyPotsFoundInEachLevel",
    "isYellowHoneyPotsFoundInEachLevel",
    "isBlueHoneyPotsFoundInEachLevel",
    "isRedHoneyPotsFoundInEachLevel",
};

// Chooses by table index: 0 is the flag, 1 and 2 are the counts, 3 is the star array and 4 to 7
// are the honey pot arrays.
NrbfType MemberType(std::size_t member) {
    if (member == 0) return NrbfType::Primitive(NrbfPrimitiveType::Boolean);
    if (member <= 2) return NrbfType::Primitive(NrbfPrimitiveType::Int32);
    if (member == 3) return NrbfType::PrimitiveArray(NrbfPrimitiveType::Int32);
    return NrbfType::PrimitiveArray(NrbfPrimitiveType::Boolean);
}

engine::NrbfClass StageClass() {
    engine::NrbfClass layout{std::string(stageDataClassName), std::string(stageDataLibraryName), {}};
    for (std::size_t i = 0; i < memberCount; ++i) layout.members.push_back({memberNames[i], MemberType(i)});
    return layout;
}

// Returns the arrays in the order of members 4 to 7. The pointers lead into `stage`, so they are
// valid only while it lives and its fields are not moved.
std::array<const std::vector<bool>*, 4> HoneyPots(const MyStageData& stage) {
    return {&stage.isAllHoneyPotsFoundInEachLevel, &stage.isYellowHoneyPotsFoundInEachLevel,
            &stage.isBlueHoneyPotsFoundInEachLevel, &stage.isRedHoneyPotsFoundInEachLevel};
}

engine::NrbfError Fault(std::string message) {
    return engine::NrbfError{std::move(message)};
}

std::string RecordName(std::size_t stage) {
    return "stage record " + std::to_string(stage);
}

// Reads one record's members by name, as the runtime's formatter matches them.
class RecordDecoder {
  public:
    // Keeps references, so the graph and the flags must outlive the decoder. `taken_` needs one
    // flag per graph object, because Take indexes it without a check.
    RecordDecoder(const engine::NrbfGraph& graph_, std::size_t stage_, std::vector<bool>& taken_)
        : graph(graph_), stage(stage_), taken(taken_) {}

    // Works in three passes: sort the file's values into table order, check that none is missing,
    // then copy them out. The order of members in the file therefore does not matter. After a
    // fault `out` may be partly filled.
    std::optional<engine::NrbfError> Decode(const engine::NrbfValue& element, MyStageData& out) {
        const auto* reference = std::get_if<engine::NrbfReference>(&element);
        if (reference == nullptr) return Fault(RecordName(stage) + " is null");
        const auto* instance = graph.Get<engine::NrbfClassObject>(*reference);
        if (instance == nullptr || graph.classes[instance->classIndex].name != stageDataClassName) {
            return Fault(RecordName(stage) + " is not a " + std::string(stageDataClassName));
        }
        if (!Take(*reference)) return Fault(RecordName(stage) + " is the same object as an earlier record");
        const engine::NrbfClass& layout = graph.classes[instance->classIndex];
        // A null slot means "not seen yet", which reveals both repeated and missing members.
        std::array<const engine::NrbfValue*, memberCount> values{};
        for (std::size_t i = 0; i < layout.members.size(); ++i) {
            const std::size_t member = FindMember(layout.members[i].name);
            // The test for an unknown name must come first: FindMember then returns memberCount,
            // which is one past the last slot of `values`.
            if (member == memberCount || values[member] != nullptr) {
                return Fault(RecordName(stage) + " has an unexpected member \"" + layout.members[i].name +
                             "\"");
            }
            // A member declared as plain Object passes, since that says nothing about the value;
            // Primitive and Array check what it really holds. So numberOfStars declared Object and
            // holding an Int32 is accepted, while declared Boolean it is refused.
            if (layout.members[i].type != MemberType(member) &&
                layout.members[i].type.binaryType != engine::NrbfBinaryType::Object) {
                return Fault(MemberName(member) + " is declared " + layout.members[i].type.Describe() +
                             ", expected " + MemberType(member).Describe());
            }
            values[member] = &instance->values[i];
        }
        for (std::size_t member = 0; member < memberCount; ++member) {
            if (values[member] == nullptr)
                return Fault(RecordName(stage) + " has no member \"" + memberNames[member] + "\"");
        }
        // Each step runs only if the previous ones succeeded, so the fault returned is the first
        // in table order.
        std::optional<engine::NrbfError> fault;
        if (!fault) fault = Primitive(0, *values[0], out.currentStageActive);
        if (!fault) fault = Primitive(1, *values[1], out.numberOfStars);
        if (!fault) fault = Primitive(2, *values[2], out.numberOfLevelsUnlocked);
        if (!fault) fault = Array(3, *values[3], out.numberOfStarsObtainedInEachLevel);
        if (!fault) fault = Array(4, *values[4], out.isAllHoneyPotsFoundInEachLevel);
        if (!fault) fault = Array(5, *values[5], out.isYellowHoneyPotsFoundInEachLevel);
        if (!fault) fault = Array(6, *values[6], out.isBlueHoneyPotsFoundInEachLevel);
        if (!fault) fault = Array(7, *values[7], out.isRedHoneyPotsFoundInEachLevel);
        return fault;
    }

  private:
    const engine::NrbfGraph& graph;
    std::size_t stage;
    // Objects already decoded: a record or array met twice would be copied twice, which lets a
    // small file decode to huge records, and the game never writes one object twice.
    std::vector<bool>& taken;

    // Claims an object for one use. If two records point to array object 5, the first sets its
    // flag and gets true, and the second gets false.
    bool Take(const engine::NrbfReference& reference) {
        if (taken[reference.object]) return false;
        taken[reference.object] = true;
        return true;
    }

    static std::size_t FindMember(const std::string& name) {
        for (std::size_t i = 0; i < memberCount; ++i) {
            if (name == memberNames[i]) return i;
        }
        return memberCount;
    }

    std::string MemberName(std::size_t member) const {
        return RecordName(stage) + ": member \"" + memberNames[member] + "\"";
    }

    engine::NrbfError WrongValue(std::size_t member) const {
        return Fault(MemberName(member) + " does not hold a " + MemberType(member).Describe());
    }

    // The held type must be exactly T, with no conversion between number widths. `out` is written
    // only on success.
    template <class T>
    std::optional<engine::NrbfError> Primitive(std::size_t member, const engine::NrbfValue& value,
                                               T& out) const {
        const auto* primitive = std::get_if<engine::NrbfPrimitive>(&value);
        const T* held = primitive != nullptr ? std::get_if<T>(primitive) : nullptr;
        if (held == nullptr) return WrongValue(member);
        out = *held;
        return std::nullopt;
    }

    template <class T>
    std::optional<engine::NrbfError> Array(std::size_t member, const engine::NrbfValue& value,
                                           std::vector<T>& out) {
        const auto* reference = std::get_if<engine::NrbfReference>(&value);
        if (reference == nullptr) {
            if (std::holds_alternative<engine::NrbfNull>(value))
                return Fault(MemberName(member) + " is null");
            return WrongValue(member);
        }
        const auto* array = graph.Get<engine::NrbfPrimitiveArray>(*reference);
        const auto* elements = array != nullptr ? std::get_if<std::vector<T>>(&array->values) : nullptr;
        if (elements == nullptr) return WrongValue(member);
        // Claimed after the type check but before the copy, so a shared array costs no further
        // memory. The length is not checked: the five arrays of a record may differ in length, and
        // callers must not assume otherwise.
        if (!Take(*reference)) return Fault(MemberName(member) + " shares its array with another member");
        out = *elements;
        return std::nullopt;
    }
};

}  // namespace

MyStageData::MyStageData(std::size_t levelCount)
    : numberOfStarsObtainedInEachLevel(levelCount, 0),
      isAllHoneyPotsFoundInEachLevel(levelCount, false),
      isYellowHoneyPotsFoundInEachLevel(levelCount, false),
      isBlueHoneyPotsFoundInEachLevel(levelCount, false),
      isRedHoneyPotsFoundInEachLevel(levelCount, false) {}

std::vector<std::uint8_t> EncodeStageData(const std::vector<MyStageData>& stages) {
    engine::NrbfGraph graph;
    const std::size_t layout = graph.AddClass(StageClass());
    engine::NrbfObjectArray root{
        NrbfType::Class(std::string(stageDataClassName), std::string(stageDataLibraryName)), {}};
    for (const MyStageData& stage : stages) {
        engine::NrbfClassObject record{layout, {}};
        // Values carry no names and are matched to the layout by position, so they must be pushed
        // in table order.
        record.values.emplace_back(engine::NrbfPrimitive(stage.currentStageActive));
        record.values.emplace_back(engine::NrbfPrimitive(stage.numberOfStars));
        record.values.emplace_back(engine::NrbfPrimitive(stage.numberOfLevelsUnlocked));
        // Every array becomes an object of its own, even when contents are equal, because decoding
        // refuses a shared one. Two stages give ten arrays, two records and one root.
        record.values.emplace_back(
            graph.AddObject(engine::NrbfPrimitiveArray{stage.numberOfStarsObtainedInEachLevel}));
        for (const auto* pots : HoneyPots(stage)) {
            record.values.emplace_back(graph.AddObject(engine::NrbfPrimitiveArray{*pots}));
        }
        root.elements.emplace_back(graph.AddObject(std::move(record)));
    }
    // The root goes in last, once the references to all records are known. With no stages it is an
    // empty array.
    graph.root = graph.AddObject(std::move(root)).object;
    auto bytes = engine::NrbfWriter::Write(graph);
    // The graph above always fits the format; a failure here is a fault in this function.
    if (!bytes.Ok()) throw std::logic_error("stage records could not be encoded: " + bytes.Error().message);
    return std::move(bytes.Value());
}

engine::NrbfResult<std::vector<MyStageData>> DecodeStageData(std::span<const std::uint8_t> bytes) {
    auto read = engine::NrbfReader().Read(bytes);
    if (!read.Ok()) return read.Error();
    const engine::NrbfGraph& graph = read.Value();
    const auto* root = std::get_if<engine::NrbfObjectArray>(&graph.objects[graph.root]);
    if (root == nullptr || root->elementType.binaryType != engine::NrbfBinaryType::Class ||
        root->elementType.className != stageDataClassName) {
        return Fault("the root is not an array of " + std::string(stageDataClassName));
    }
    try {
        // Created once, outside the loop, so that sharing between different records is noticed as
        // well as sharing within one.
        std::vector<bool> taken(graph.objects.size(), false);
        // Records start with empty arrays, which Decode replaces with those from the file.
        std::vector<MyStageData> stages(root->elements.size(), MyStageData(0));
        for (std::size_t i = 0; i < stages.size(); ++i) {
            if (auto fault = RecordDecoder(graph, i, taken).Decode(root->elements[i], stages[i]))
                return *fault;
        }
        return stages;
    } catch (const std::bad_alloc&) {
        return Fault("out of memory while decoding the stage records");
    }
}

}  // namespace game
