/*
 * Builds save streams by hand, so that tests can feed the decoder layouts and errors the game's
 * own encoder would not write. A StageForm starts out as the game's format, and a test changes the
 * parts it wants to differ. StageStream then writes records, root array and primitive arrays into
 * separate buffers, handing out ids as it goes, and joins the buffers last. Since references go by
 * id, the same pieces can be put in either order.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/state/my_stage_data.h"
#include "tests/engine/serialization/nrbf_stream_builder.h"

namespace test {

/// One member as a class record declares it: name, binary type and the primitive type that
/// follows Primitive and PrimitiveArray.
struct StageMember {
    std::string name;
    engine::NrbfBinaryType type;
    // Read only where the member is declared Primitive or PrimitiveArray; for other binary types
    // it has no effect.
    engine::NrbfPrimitiveType primitive = engine::NrbfPrimitiveType::Int32;
};

/// The eight members as the game writes them.
inline std::vector<StageMember> StandardMembers() {
    using engine::NrbfBinaryType;
    using engine::NrbfPrimitiveType;
    // The order is part of the byte format, and tests replace members by their index here, so
    // moving an entry changes both.
    return {{"currentStageActive", NrbfBinaryType::Primitive, NrbfPrimitiveType::Boolean},
            {"numberOfStars", NrbfBinaryType::Primitive, NrbfPrimitiveType::Int32},
            {"numberOfLevelsUnlocked", NrbfBinaryType::Primitive, NrbfPrimitiveType::Int32},
            {"numberOfStarsObtainedInEachLevel", NrbfBinaryType::PrimitiveArray, NrbfPrimitiveType::Int32},
            {"isAllHoneyPotsFoundInEachLevel", NrbfBinaryType::PrimitiveArray, NrbfPrimitiveType::Boolean},
            {"isYellowHoneyPotsFoundInEachLevel", NrbfBinaryType::PrimitiveArray, NrbfPrimitiveType::Boolean},
            {"isBlueHoneyPotsFoundInEachLevel", NrbfBinaryType::PrimitiveArray, NrbfPrimitiveType::Boolean},
            {"isRedHoneyPotsFoundInEachLevel", NrbfBinaryType::PrimitiveArray, NrbfPrimitiveType::Boolean}};
}

/// How a hand-written save stream differs from the one the game writes.
struct StageForm {
    std::string library = std::string(game::stageDataLibraryName);
    // The class named in the records themselves. It is separate from rootElementClass so that a
    // test can make either one wrong while the other stays right.
    std::string className = std::string(game::stageDataClassName);
    /// The class the root array declares for its elements.
    std::string rootElementClass = std::string(game::stageDataClassName);
    std::vector<StageMember> members = StandardMembers();
    /// Every record carries its full layout instead of ClassWithId after the first.
    bool fullLayoutEachRecord = false;
    /// ClassWithMembers records with boxed values instead of member types.
    bool untyped = false;
    /// The arrays first, then the records, the root array last.
    bool arraysFirst = false;
    /// The root is an object[] rather than an array of the record class.
    bool rootAsObjectArray = false;
    /// This record is a null in the root array.
    std::optional<std::size_t> nullRecord;
    /// This record's array members are nulls.
    std::optional<std::size_t> nullArrays;
};

/// A save stream of `stages` in `form`. Members named like fields take the field's value, written
/// as the member's declared type; other members hold 0. Ids: root 1, library 2, records from 3,
/// then the arrays record by record.
inline std::vector<std::uint8_t> StageStream(const std::vector<game::MyStageData>& stages,
                                             const StageForm& form) {
    using engine::NrbfBinaryType;
    using engine::NrbfPrimitiveType;
    using engine::NrbfRecordType;
    // Values are held as 64-bit integers, so Boolean, Int32 and Int64 can share one path and be
    // narrowed when written. The natural type is used where the member's declaration gives no
    // primitive type, as with Object.
    struct Field {
        bool isArray = false;
        NrbfPrimitiveType natural = NrbfPrimitiveType::Int32;
        std::vector<std::int64_t> values{0};
    };
    // Looks a field up by the member's name, not its position, so reordered or duplicated members
    // still carry the right value.
    const auto field = [](const game::MyStageData& s, const std::string& name) {
        const auto bools = [](const std::vector<bool>& v) {
            return Field{true, NrbfPrimitiveType::Boolean, {v.begin(), v.end()}};
        };
        if (name == "currentStageActive")
            return Field{false, NrbfPrimitiveType::Boolean, {s.currentStageActive}};
        if (name == "numberOfStars") return Field{false, NrbfPrimitiveType::Int32, {s.numberOfStars}};
        if (name == "numberOfLevelsUnlocked")
            return Field{false, NrbfPrimitiveType::Int32, {s.numberOfLevelsUnlocked}};
        if (name == "numberOfStarsObtainedInEachLevel") {
            const auto& v = s.numberOfStarsObtainedInEachLevel;
            return Field{true, NrbfPrimitiveType::Int32, {v.begin(), v.end()}};
        }
        if (name == "isAllHoneyPotsFoundInEachLevel") return bools(s.isAllHoneyPotsFoundInEachLevel);
        if (name == "isYellowHoneyPotsFoundInEachLevel") return bools(s.isYellowHoneyPotsFoundInEachLevel);
        if (name == "isBlueHoneyPotsFoundInEachLevel") return bools(s.isBlueHoneyPotsFoundInEachLevel);
        if (name == "isRedHoneyPotsFoundInEachLevel") return bools(s.isRedHoneyPotsFoundInEachLevel);
        // An unknown name, such as an extra or renamed member, gives a single Int32 0, which keeps
        // the stream well formed.
        return Field{};
    };
    // Writes the value in the given type, even if the field is of another: a star count of 3
    // written as Boolean becomes the byte 1. Int64 goes out as two Int32 halves, low half first,
    // which is its little-endian form. Other types throw, so a test cannot silently write a
    // malformed stream.
    const auto primitive = [](StreamBuilder& out, NrbfPrimitiveType type, std::int64_t v) {
        if (type == NrbfPrimitiveType::Boolean)
            out.Byte(v != 0 ? 1 : 0);
        else if (type == NrbfPrimitiveType::Int32)
            out.Int32(static_cast<std::int32_t>(v));
        else if (type == NrbfPrimitiveType::Int64)
            out.Int32(static_cast<std::int32_t>(v)).Int32(static_cast<std::int32_t>(v >> 32));
        else
            throw std::logic_error("no such primitive in a save stream");
    };

    // Ids of records and arrays, and the arrays to write after the records.
    const std::int32_t firstRecord = 3;
    // For two stages the records take ids 3 and 4 and the arrays start at 5. A null record's id
    // stays unused, so the ids of the other records do not move.
    std::int32_t nextId = firstRecord + static_cast<std::int32_t>(stages.size());
    struct Array {
        std::int32_t id;
        NrbfPrimitiveType type;
        std::vector<std::int64_t> values;
    };
    std::vector<Array> arrays;
    std::vector<StreamBuilder> records;
    // The id of the record whose layout later ones refer to. It is empty until a record that is
    // not null has been written, so if record 0 is null, record 1 carries the layout.
    std::optional<std::int32_t> layoutId;
    for (std::size_t r = 0; r < stages.size(); ++r) {
        StreamBuilder rec;
        // An empty optional equals no index, so without nullRecord this is never true. The empty
        // buffer adds no bytes; the null itself is written in the root array.
        if (form.nullRecord == r) {
            records.push_back(rec);
            continue;
        }
        const std::int32_t id = firstRecord + static_cast<std::int32_t>(r);
        if (layoutId && !form.fullLayoutEachRecord) {
            rec.Record(NrbfRecordType::ClassWithId).Int32(id).Int32(*layoutId);
        } else {
            layoutId = id;
            rec.Record(form.untyped ? NrbfRecordType::ClassWithMembers
                                    : NrbfRecordType::ClassWithMembersAndTypes);
            rec.Int32(id).String(form.className).Int32(static_cast<std::int32_t>(form.members.size()));
            for (const auto& m : form.members) rec.String(m.name);
            if (!form.untyped) {
                // The format wants all binary types first and then the extra type information, so
                // these two loops cannot be merged. Only Primitive and PrimitiveArray have a
                // primitive type to add here.
                for (const auto& m : form.members) rec.Type(m.type);
                for (const auto& m : form.members) {
                    if (m.type == NrbfBinaryType::Primitive || m.type == NrbfBinaryType::PrimitiveArray)
                        rec.Type(m.primitive);
                }
            }
            // Closes the class layout with the id of the library record, which is written as 2
            // below.
            rec.Int32(2);
        }
        for (const auto& m : form.members) {
            const Field f = field(stages[r], m.name);
            // A PrimitiveArray declaration makes any member an array, and a Primitive declaration
            // makes none. Otherwise the field decides: the blue pots declared as Object are still
            // written as a reference to an array.
            const bool asArray = m.type == NrbfBinaryType::PrimitiveArray ||
                                 (m.type != NrbfBinaryType::Primitive && f.isArray);
            // The array is neither queued nor given an id, so no unreferenced array is left in the
            // stream.
            if (asArray && form.nullArrays == r) {
                rec.Null();
            } else if (asArray) {
                const auto type = m.type == NrbfBinaryType::PrimitiveArray ? m.primitive : f.natural;
                // The array is queued under the same id that the reference below uses; the counter
                // may move on only after both.
                arrays.push_back({nextId, type, f.values});
                rec.Reference(nextId++);
            } else if (m.type == NrbfBinaryType::String) {
                // The string is written in place but has an id of its own, taken from the same
                // counter so it cannot clash with an array's.
                rec.Record(NrbfRecordType::BinaryObjectString).Int32(nextId++).String("text");
            } else if (m.type == NrbfBinaryType::Primitive && !form.untyped) {
                primitive(rec, m.primitive, f.values.at(0));
            } else {
                // Boxes the value, so its type travels with it. This serves untyped records and
                // members declared as something like Object, whose layout names no primitive type.
                const auto type = m.type == NrbfBinaryType::Primitive ? m.primitive : f.natural;
                rec.Record(NrbfRecordType::MemberPrimitiveTyped).Type(type);
                primitive(rec, type, f.values.at(0));
            }
        }
        records.push_back(rec);
    }

    StreamBuilder root;
    if (form.rootAsObjectArray) {
        // An object[] record has only an id and a length, with no element class or library.
        root.Record(NrbfRecordType::ArraySingleObject)
            .Int32(1)
            .Int32(static_cast<std::int32_t>(stages.size()));
    } else {
        // After the id come array type 0 for a single-dimensional array, rank 1 and the one
        // length.
        root.Record(NrbfRecordType::BinaryArray)
            .Int32(1)
            .Byte(0)
            .Int32(1)
            .Int32(static_cast<std::int32_t>(stages.size()));
        root.Type(NrbfBinaryType::Class).String(form.rootElementClass).Int32(2);
    }
    // Each stage fills one slot, null or not, so the slots always match the length written above.
    for (std::size_t r = 0; r < stages.size(); ++r) {
        if (form.nullRecord == r)
            root.Null();
        else
            root.Reference(firstRecord + static_cast<std::int32_t>(r));
    }
    StreamBuilder arrayRecords;
    for (const auto& a : arrays) {
        arrayRecords.Record(NrbfRecordType::ArraySinglePrimitive)
            .Int32(a.id)
            .Int32(static_cast<std::int32_t>(a.values.size()));
        arrayRecords.Type(a.type);
        for (auto v : a.values) primitive(arrayRecords, a.type, v);
    }

    StreamBuilder out;
    // The header names id 1 as the root, wherever that record ends up. The library comes before
    // the records that refer to it as 2.
    out.Header(1).Library(2, form.library);
    if (form.arraysFirst) {
        out.Append(arrayRecords.bytes);
        for (const auto& rec : records) out.Append(rec.bytes);
        out.Append(root.bytes);
    } else {
        out.Append(root.bytes);
        for (const auto& rec : records) out.Append(rec.bytes);
        out.Append(arrayRecords.bytes);
    }
    return out.End().bytes;
}

}  // namespace test
