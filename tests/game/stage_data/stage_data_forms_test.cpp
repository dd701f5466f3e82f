// Save streams that other writers could produce, and damaged ones: what decodes, and how the rest
// is refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/state/my_stage_data.h"
#include "tests/engine/serialization/allocation_meter.h"
#include "tests/engine/serialization/fixture_file.h"
#include "tests/game/stage_data/stage_stream.h"

namespace {

using engine::NrbfBinaryType;
using engine::NrbfPrimitiveType;
using engine::NrbfRecordType;
using game::MyStageData;
using test::StageForm;
using Bytes = std::vector<std::uint8_t>;

// The yellow and blue flags sit at different indexes, so a decoder that mixed up those arrays
// would fail the comparison. The second record sets just its red flag at index 9, the last of ten,
// which an array cut one short would lose.
std::vector<MyStageData> TwoStages() {
    std::vector<MyStageData> stages(2);
    stages[0].currentStageActive = true;
    stages[0].numberOfLevelsUnlocked = 3;
    stages[0].numberOfStarsObtainedInEachLevel = {3, 2, 1, 0, 0, 0, 0, 0, 0, 3};
    // Equals the sum of the per-level stars above: 3 + 2 + 1 + 3 = 9.
    stages[0].numberOfStars = 9;
    stages[0].isYellowHoneyPotsFoundInEachLevel[0] = true;
    stages[0].isBlueHoneyPotsFoundInEachLevel[1] = true;
    stages[1].isRedHoneyPotsFoundInEachLevel[9] = true;
    return stages;
}

// The form changes how the records are written, not which records they are, so decoded results can
// be compared with TwoStages() whatever the form.
Bytes Stream(const StageForm& form) {
    return test::StageStream(TwoStages(), form);
}

// Replaces a member in place, so the index follows the default order: 0 is the stage flag, 1 the
// star total, 3 the stars per level, 5 the yellow and 6 the blue honey pots. The index is not
// range-checked.
StageForm WithMember(std::size_t index, test::StageMember member) {
    StageForm form;
    form.members[index] = std::move(member);
    return form;
}

// Ties the test's own stream builder to the game's encoder byte for byte. The other tests rely on
// this: a changed form then differs from real output only by the change it names.
TEST(StageDataForms, HandWrittenStandardFormIsTheGamesOwn) {
    EXPECT_EQ(Stream({}), game::EncodeStageData(TwoStages()));
}

struct AcceptedForm {
    const char* name;
    std::function<StageForm()> form;
};

// Entries may change the layout but not the data. An entry that yields the standard bytes fails
// the test below, since it would prove nothing.
const AcceptedForm acceptedForms[] = {
    {"full layout in both records",
     [] {
         StageForm f;
         f.fullLayoutEachRecord = true;
         return f;
     }},
    {"arrays first, root last",
     [] {
         // References then point back to arrays already read, instead of forward to ones still to
         // come, so ids must resolve in both directions.
         StageForm f;
         f.arraysFirst = true;
         return f;
     }},
    {"arrays first and full layouts",
     [] {
         StageForm f;
         f.arraysFirst = f.fullLayoutEachRecord = true;
         return f;
     }},
    {"another library name",
     [] {
         StageForm f;
         f.library = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
         return f;
     }},
    {"members without types",
     [] {
         StageForm f;
         // With no declared types, the decoder has to judge the values themselves. The refused
         // "untyped Int64 star total" is the counterpart.
         f.untyped = true;
         return f;
     }},
    {"members in another order",
     [] {
         StageForm f;
         // Members must be matched by name, not by position.
         std::reverse(f.members.begin(), f.members.end());
         return f;
     }},
    {"an array member declared Object",
     [] {
         // A looser declaration is accepted as long as the object it refers to is the right array.
         // A wrong specific declaration, such as PrimitiveArray Int32 here, is refused.
         return WithMember(6, {"isBlueHoneyPotsFoundInEachLevel", NrbfBinaryType::Object});
     }},
};

TEST(StageDataForms, OtherConformingFormsDecodeToTheSameRecords) {
    const Bytes ours = game::EncodeStageData(TwoStages());
    for (const auto& accepted : acceptedForms) {
        SCOPED_TRACE(accepted.name);
        const Bytes bytes = Stream(accepted.form());
        EXPECT_NE(bytes, ours);
        const auto decoded = game::DecodeStageData(bytes);
        ASSERT_TRUE(decoded.Ok()) << decoded.Error().Describe();
        EXPECT_EQ(decoded.Value(), TwoStages());
        // Encoding again gives the standard bytes, so nothing of the foreign layout is carried
        // over into the next save.
        EXPECT_EQ(game::EncodeStageData(decoded.Value()), ours);
    }
}

TEST(StageDataForms, ArraysAndRecordsOfOtherLengthsDecodeAsTheyAre) {
    std::vector<MyStageData> odd{MyStageData(11), MyStageData(9), MyStageData(0)};
    // The first record's red array drops from 11 entries to 3 while its other arrays keep their
    // length.
    odd[0].isRedHoneyPotsFoundInEachLevel.resize(3, true);  // arrays of one record may differ too
    odd[1].numberOfStarsObtainedInEachLevel[8] = 3;
    // The second case is a root array of length zero. It decodes to no records, whereas a stream
    // of zero bytes is refused.
    for (const auto& stages : {odd, std::vector<MyStageData>{}}) {
        const auto decoded = game::DecodeStageData(test::StageStream(stages, {}));
        ASSERT_TRUE(decoded.Ok()) << decoded.Error().Describe();
        EXPECT_EQ(decoded.Value(), stages);
    }
}

struct RefusedForm {
    const char* name;
    // Run inside the test rather than when the table is built, so the reference file is not read
    // during static initialisation.
    std::function<Bytes()> stream;
    const char* message;  // a part of the expected message
};

// Reads the file afresh on each call, so a case can damage its copy without affecting the others.
Bytes ReferenceFile() {
    return test::ReadFile(std::string(BRAMBLE_TEST_DIR) + "/fixtures/save-reference.dat");
}

// The reference file with the Int32 at `offset` replaced.
Bytes PatchedReference(std::size_t offset, std::int32_t value) {
    Bytes bytes = ReferenceFile();
    // Little-endian, lowest byte first: 3 becomes 03 00 00 00 and -1 becomes FF FF FF FF. An
    // offset past the end throws through at().
    for (std::size_t i = 0; i < 4; ++i)
        bytes.at(offset + i) = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
    return bytes;
}

// Offsets in the reference file: the library name's length byte, the root array's length, the first
// record's member count and the first ArraySinglePrimitive's length.
constexpr std::size_t libraryNameLength = 0x15;
// The root array record starts at 0x59; its type byte, id, array kind and rank take 1 + 4 + 1 + 4
// = 10 bytes, giving 0x63. With a huge count the reader goes on taking records as elements until
// it meets MessageEnd, type 11, hence that case's message.
constexpr std::size_t rootLength = 0x63;
// Record 3 starts at 0x92; type byte, id, name length byte and the 27-character class name take 1
// + 4 + 1 + 27 = 33 bytes, giving 0xB3.
constexpr std::size_t memberCount = 0xB3;
// The first array starts at 0x1F1, and its type byte and id take 5 bytes.
constexpr std::size_t firstArrayLength = 0x1F6;
// The id in the root array's reference to record 4, and in record 4's reference to its star array.
constexpr std::size_t secondRecordReference = 0x8E;
// Record 4 starts at 0x1C6. Its type byte and two ids take 9 bytes, the flag and two Int32 members
// 9 more, and the reference's own type byte 1, giving 0x1D9.
constexpr std::size_t secondRecordStarsReference = 0x1D9;

const RefusedForm refusedForms[] = {
    // Damaged files.
    {"empty file", [] { return Bytes{}; }, "the stream is empty"},
    {"wrong record type",
     [] {
         Bytes b = ReferenceFile();
         b.at(0x92) = 99;  // the first record's ClassWithMembersAndTypes
         return b;
     },
     "record type 99"},
    {"huge library name",
     [] {
         Bytes b = ReferenceFile();
         b.at(libraryNameLength) = 0xFF;
         b.insert(b.begin() + libraryNameLength + 1, {0xFF, 0xFF, 0xFF, 0x07});
         return b;
     },
     "does not fit"},
    {"huge root array", [] { return PatchedReference(rootLength, 0x7FFFFFFF); },
     "record type 11 cannot stand for a value"},
    {"huge member count", [] { return PatchedReference(memberCount, 0x7FFFFFFF); }, "does not fit"},
    {"huge primitive array", [] { return PatchedReference(firstArrayLength, 0x7FFFFFFF); }, "does not fit"},
    {"negative primitive array", [] { return PatchedReference(firstArrayLength, -1); }, "negative"},
    // Not an array of the record class.
    {"root is a record",
     [] {
         Bytes b = ReferenceFile();
         // Offset 1 is the low byte of the root id, just after the header's type byte.
         b.at(1) = 3;  // header root id: the first record
         return b;
     },
     "the root is not an array of FileSaveAndLoad+MyStageData"},
    {"root is an array of another class",
     [] {
         StageForm f;
         // Only the root's element class changes here. "records of another class" does the
         // reverse, so the root passes and the error moves to record 0.
         f.rootElementClass = "FileSaveAndLoad+OtherData";
         return Stream(f);
     },
     "the root is not an array of FileSaveAndLoad+MyStageData"},
    {"root is an object[]",
     [] {
         StageForm f;
         f.rootAsObjectArray = true;
         return Stream(f);
     },
     "the root is not an array of FileSaveAndLoad+MyStageData"},
    {"root is an int[]",
     [] {
         // A complete, well-formed stream, so only the root's type can be the reason for refusal.
         return test::StreamBuilder().Header(1).Int32Array(1, {1, 2}).End().bytes;
     },
     "the root is not an array of FileSaveAndLoad+MyStageData"},
    {"records of another class",
     [] {
         StageForm f;
         f.className = "FileSaveAndLoad+OtherData";
         return Stream(f);
     },
     "stage record 0 is not a FileSaveAndLoad+MyStageData"},
    // Null records and arrays: the game indexes every record and every array, so a null is an error.
    {"null record",
     [] {
         StageForm f;
         f.nullRecord = 1;
         return Stream(f);
     },
     "stage record 1 is null"},
    {"run of null records",
     [] {
         test::StreamBuilder s;
         // Array id 1, single-dimensional, rank 1, length 2.
         s.Header(1).Library(2, "L").Record(NrbfRecordType::BinaryArray).Int32(1).Byte(0).Int32(1).Int32(2);
         s.Type(NrbfBinaryType::Class).String(game::stageDataClassName).Int32(2);
         // One null record stands for both elements, so the run must be expanded before record 0
         // can be reported.
         return s.Record(NrbfRecordType::ObjectNullMultiple256).Byte(2).End().bytes;
     },
     "stage record 0 is null"},
    {"null arrays",
     [] {
         StageForm f;
         f.nullArrays = 0;
         return Stream(f);
     },
     "stage record 0: member \"numberOfStarsObtainedInEachLevel\" is null"},
    // One object twice: it would be copied twice, so a small file could decode to huge records.
    {"one record twice", [] { return PatchedReference(secondRecordReference, 3); },
     "stage record 1 is the same object as an earlier record"},
    {"one array twice", [] { return PatchedReference(secondRecordStarsReference, 5); },
     "stage record 1: member \"numberOfStarsObtainedInEachLevel\" shares its array with another member"},
    // Wrong members.
    {"Int64 star total",
     [] {
         return Stream(WithMember(1, {"numberOfStars", NrbfBinaryType::Primitive, NrbfPrimitiveType::Int64}));
     },
     "member \"numberOfStars\" is declared Primitive Int64, expected Primitive Int32"},
    {"Int32 stage flag",
     [] {
         return Stream(
             WithMember(0, {"currentStageActive", NrbfBinaryType::Primitive, NrbfPrimitiveType::Int32}));
     },
     "member \"currentStageActive\" is declared Primitive Int32, expected Primitive Boolean"},
    {"string stage flag",
     [] {
         return Stream(WithMember(0, {"currentStageActive", NrbfBinaryType::String}));
     },
     "declared String, expected Primitive Boolean"},
    {"Boolean stars per level",
     [] {
         return Stream(WithMember(3, {"numberOfStarsObtainedInEachLevel", NrbfBinaryType::PrimitiveArray,
                                      NrbfPrimitiveType::Boolean}));
     },
     "declared PrimitiveArray Boolean, expected PrimitiveArray Int32"},
    {"Int32 honey pots",
     [] {
         return Stream(WithMember(5, {"isYellowHoneyPotsFoundInEachLevel", NrbfBinaryType::PrimitiveArray,
                                      NrbfPrimitiveType::Int32}));
     },
     "declared PrimitiveArray Int32, expected PrimitiveArray Boolean"},
    {"untyped Int64 star total",
     [] {
         StageForm f = WithMember(1, {"numberOfStars", NrbfBinaryType::Primitive, NrbfPrimitiveType::Int64});
         f.untyped = true;
         return Stream(f);
     },
     "member \"numberOfStars\" does not hold a Primitive Int32"},
    {"member missing",
     [] {
         StageForm f;
         f.members.pop_back();
         return Stream(f);
     },
     "stage record 0 has no member \"isRedHoneyPotsFoundInEachLevel\""},
    {"member renamed",
     [] {
         // The real member is now missing too, but the unknown name is what gets reported.
         return Stream(WithMember(2, {"numberOfLevelUnlocked", NrbfBinaryType::Primitive}));
     },
     "unexpected member \"numberOfLevelUnlocked\""},
    {"member twice",
     [] {
         // Index 1 already holds this name, so a known member is unexpected the second time.
         return Stream(WithMember(2, {"numberOfStars", NrbfBinaryType::Primitive}));
     },
     "unexpected member \"numberOfStars\""},
    {"extra member",
     [] {
         StageForm f;
         f.members.push_back({"numberOfCoins", NrbfBinaryType::Primitive});
         return Stream(f);
     },
     "unexpected member \"numberOfCoins\""},
};

TEST(StageDataForms, DamagedAndForeignStreamsAreRefusedWithAReason) {
    for (const auto& refused : refusedForms) {
        SCOPED_TRACE(refused.name);
        const Bytes bytes = refused.stream();
        // Created after the stream is built, so that reading and patching the file do not count
        // towards the peak.
        test::AllocationMeter meter;
        const auto decoded = game::DecodeStageData(bytes);
        // Memory must follow the input's size, not the lengths it claims: 1,000 bytes allow 64,000
        // + 65,536 = 129,536, while 0x7FFFFFFF Int32 values would need about 8 GiB.
        EXPECT_LE(meter.Peak(), 64 * bytes.size() + 64 * 1024);
        ASSERT_FALSE(decoded.Ok());
        EXPECT_NE(decoded.Error().message.find(refused.message), std::string::npos)
            << decoded.Error().Describe();
    }
}

// Cut short anywhere, at a record boundary or inside a record, the file is refused.
TEST(StageDataForms, EveryTruncatedFileIsRefused) {
    const Bytes full = ReferenceFile();
    // Where records begin: header, library, root array, record 3, record 4 (ClassWithId), then the
    // arrays 5 to 14 (50 bytes for ten Int32, 20 for ten Boolean) and MessageEnd.
    std::vector<std::size_t> boundaries = {0, 0x11, 0x59, 0x92, 0x1C6, 0x1F1};
    for (int stage = 0; stage < 2; ++stage) {
        for (const std::size_t size : {50u, 20u, 20u, 20u, 20u})
            boundaries.push_back(boundaries.back() + size);
    }
    // Ties the table to the fixture: 0x1F1 is 497, and two stages of 130 bytes lead to 757, where
    // the one-byte MessageEnd starts. A fixture of another layout stops the test here.
    ASSERT_EQ(boundaries.back(), full.size() - 1);
    // Stops one byte short of the whole file, which is valid.
    for (std::size_t size = 0; size < full.size(); ++size) {
        const auto decoded =
            game::DecodeStageData(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size)));
        ASSERT_FALSE(decoded.Ok()) << size << " bytes";
    }
    for (const std::size_t size : boundaries) {
        ASSERT_LT(size, full.size());
        const auto decoded =
            game::DecodeStageData(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size)));
        ASSERT_FALSE(decoded.Ok());
        // At a boundary every earlier record is whole, so the error must point exactly at the cut.
        // For cuts inside a record the loop above requires only a refusal.
        EXPECT_EQ(decoded.Error().offset, size) << decoded.Error().Describe();
    }
}

}  // namespace
