// The save file as the runtime's formatter writes it: our encoder gives the same bytes, our
// decoder reads them back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include "game/state/my_stage_data.h"
#include "tests/engine/serialization/fixture_file.h"

namespace {

using game::MyStageData;

// Paths start from BRAMBLE_TEST_DIR, a macro set at compile time, so the tests find their fixtures
// whatever directory they run in.
std::string FixturePath(const std::string& name) {
    return std::string(BRAMBLE_TEST_DIR) + "/fixtures/" + name;
}

std::vector<std::uint8_t> Fixture(const std::string& name) {
    return test::ReadFile(FixturePath(name));
}

// Reads the expected records from JSON, independently of our codec, so the encoder and the decoder
// are both measured against values neither of them produced. A missing key or a wrong type throws
// from nlohmann, which fails the calling test instead of leaving a default in place.
std::vector<MyStageData> ReferenceValues() {
    std::ifstream file(FixturePath("save-reference.json"));
    const auto json = nlohmann::json::parse(file);
    std::vector<MyStageData> stages;
    for (const auto& s : json.at("stages")) {
        // Built with no levels because each array is replaced whole below; the lengths come from
        // the JSON alone.
        MyStageData r(0);
        r.currentStageActive = s.at("currentStageActive").get<bool>();
        r.numberOfStars = s.at("numberOfStars").get<std::int32_t>();
        r.numberOfLevelsUnlocked = s.at("numberOfLevelsUnlocked").get<std::int32_t>();
        r.numberOfStarsObtainedInEachLevel =
            s.at("numberOfStarsObtainedInEachLevel").get<std::vector<std::int32_t>>();
        r.isAllHoneyPotsFoundInEachLevel = s.at("isAllHoneyPotsFoundInEachLevel").get<std::vector<bool>>();
        r.isYellowHoneyPotsFoundInEachLevel =
            s.at("isYellowHoneyPotsFoundInEachLevel").get<std::vector<bool>>();
        r.isBlueHoneyPotsFoundInEachLevel = s.at("isBlueHoneyPotsFoundInEachLevel").get<std::vector<bool>>();
        r.isRedHoneyPotsFoundInEachLevel = s.at("isRedHoneyPotsFoundInEachLevel").get<std::vector<bool>>();
        stages.push_back(r);
    }
    // The library name is part of the encoded bytes, so a different constant would also break the
    // byte comparison; this check names the cause. It is an EXPECT because ASSERT macros return
    // void and cannot be used in a function that returns a value.
    EXPECT_EQ(json.at("library").get<std::string>(), game::stageDataLibraryName);
    return stages;
}

// Stage `seed` of `levels` levels, as the fixture README describes the files made for the tests.
MyStageData Generated(std::size_t levels, int seed) {
    // With 9 levels and seed 1, k runs from 1 to 9, so the stars are 1, 2, 3, 0, 1, 2, 3, 0, 1 and
    // their total is 13. isAllHoneyPotsFoundInEachLevel is never set here, even where k is 0 and
    // all three colours are true.
    MyStageData s(levels);
    s.currentStageActive = seed % 2 == 0;
    s.numberOfLevelsUnlocked = seed;
    for (std::size_t i = 0; i < levels; ++i) {
        const int k = static_cast<int>(i) + seed;
        s.numberOfStarsObtainedInEachLevel[i] = k % 4;
        s.numberOfStars += k % 4;
        s.isYellowHoneyPotsFoundInEachLevel[i] = k % 2 == 0;
        s.isBlueHoneyPotsFoundInEachLevel[i] = k % 3 == 0;
        s.isRedHoneyPotsFoundInEachLevel[i] = k % 5 == 0;
    }
    return s;
}

TEST(StageDataFile, EncodesTheReferenceValuesToTheReferenceBytes) {
    const auto values = ReferenceValues();
    // Stops here if the JSON yields another count, since the byte comparison would then only
    // report two long unequal buffers.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(game::EncodeStageData(values), Fixture("save-reference.dat"));
}

TEST(StageDataFile, DecodesTheReferenceBytesToTheReferenceValues) {
    const auto decoded = game::DecodeStageData(Fixture("save-reference.dat"));
    // Value() is read only after this check; on failure the test ends with the decoder's own
    // description.
    ASSERT_TRUE(decoded.Ok()) << decoded.Error().Describe();
    EXPECT_EQ(decoded.Value(), ReferenceValues());
}

struct FormatterFile {
    const char* name;
    std::size_t stages;
    std::size_t levels;
};

// GoogleTest finds this overload through the namespace of FormatterFile, so it must stay beside
// the type. Failures then show the file name instead of raw bytes.
void PrintTo(const FormatterFile& file, std::ostream* out) {
    *out << file.name;
}

class StageDataFormatterFile : public testing::TestWithParam<FormatterFile> {};

// Other counts of stages and levels decode as they are, and encode to the formatter's bytes again.
TEST_P(StageDataFormatterFile, DecodesAsItIsAndEncodesTheSameBytes) {
    const auto bytes = Fixture(GetParam().name);
    const auto decoded = game::DecodeStageData(bytes);
    ASSERT_TRUE(decoded.Ok()) << decoded.Error().Describe();
    std::vector<MyStageData> expected;
    // The stage's index is its seed, so stage 0 is active with 0 levels unlocked, and stage 1 is
    // inactive with 1.
    for (std::size_t s = 0; s < GetParam().stages; ++s)
        expected.push_back(Generated(GetParam().levels, static_cast<int>(s)));
    EXPECT_EQ(decoded.Value(), expected);
    EXPECT_EQ(game::EncodeStageData(decoded.Value()), bytes);
}

INSTANTIATE_TEST_SUITE_P(Mono, StageDataFormatterFile,
                         testing::Values(FormatterFile{"stages-1.dat", 1, 10},
                                         FormatterFile{"stages-3.dat", 3, 10},
                                         FormatterFile{"levels-9.dat", 2, 9},
                                         FormatterFile{"levels-11.dat", 2, 11}),
                         [](const testing::TestParamInfo<FormatterFile>& param) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and each must be unique. The name is therefore cut at the
                             // dash and the counts are added: "levels-9.dat" with 2 stages of 9
                             // levels becomes "levels2x9".
                             std::string name = param.param.name;
                             return name.substr(0, name.find('-')) + std::to_string(param.param.stages) +
                                    "x" + std::to_string(param.param.levels);
                         });

TEST(StageDataFile, ANewRecordHasTenEmptyLevels) {
    const MyStageData fresh;
    EXPECT_FALSE(fresh.currentStageActive);
    EXPECT_EQ(fresh.numberOfStars, 0);
    EXPECT_EQ(fresh.numberOfLevelsUnlocked, 0);
    EXPECT_EQ(fresh.numberOfStarsObtainedInEachLevel, std::vector<std::int32_t>(10, 0));
    // The list holds pointers, so the four vectors are compared in place rather than copied.
    for (const auto* pots : {&fresh.isAllHoneyPotsFoundInEachLevel, &fresh.isYellowHoneyPotsFoundInEachLevel,
                             &fresh.isBlueHoneyPotsFoundInEachLevel, &fresh.isRedHoneyPotsFoundInEachLevel}) {
        EXPECT_EQ(*pots, std::vector<bool>(10, false));
    }
    // The first file of a new game: two new records, decoded back unchanged.
    const std::vector<MyStageData> firstFile(2);
    const auto decoded = game::DecodeStageData(game::EncodeStageData(firstFile));
    ASSERT_TRUE(decoded.Ok());
    EXPECT_EQ(decoded.Value(), firstFile);
}

}  // namespace
