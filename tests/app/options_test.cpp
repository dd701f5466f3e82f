// The command line: every option, and a clear message for each kind of mistake.
#include <gtest/gtest.h>

#include "app/options.h"

namespace app {
namespace {

// Argument lists written in place go through ParseOptions, and the tests look at the two halves of
// its result: the parsed `options`, and `error`, which is empty when the line was accepted.
// Accepted lines are checked field by field. Refused ones are checked by a fragment of their
// message or just by there being one, so the wording around a fragment can change freely. Options
// that exclude each other are parsed in separate calls.
TEST(OptionsTest, ReadsEveryOption) {
    auto r = ParseOptions({"--headless",
                           "--frames",
                           "60",
                           "--scene",
                           "2. Main Selection Scene",
                           "--data-dir",
                           "D",
                           "--content-dir",
                           "C",
                           "--screenshot",
                           "s.png",
                           "--report",
                           "r.json",
                           "--seed",
                           "7",
                           "--input",
                           "i.json",
                           "--network",
                           "carrier",
                           "--fps-log",
                           "f.tsv"});
    // Stops here with the parser's own message if the line was refused, rather than reporting a
    // string of wrong fields.
    ASSERT_EQ(r.error, "");
    const Options& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 60);
    EXPECT_EQ(o.scene, "2. Main Selection Scene");
    EXPECT_EQ(o.dataDir, "D");
    EXPECT_EQ(o.contentDir, "C");
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_EQ(o.report, "r.json");
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.input, "i.json");
    EXPECT_EQ(o.network, "carrier");
    EXPECT_EQ(o.fpsLog, "f.tsv");
    // Parsed on its own because --level and --scene are refused together, and the line above
    // already names a scene.
    EXPECT_EQ(ParseOptions({"--level", "2-10"}).options.level, "2-10");
    // The long line above does not name --bench, so this checks the default; the next line turns
    // it on. The verbose and progressNotKept checks below pair up in the same way.
    EXPECT_FALSE(o.bench);
    EXPECT_TRUE(ParseOptions({"--bench", "--frames", "30"}).options.bench);
    EXPECT_FALSE(o.verbose);
    EXPECT_TRUE(ParseOptions({"--level", "1-1", "--verbose"}).options.verbose);
    EXPECT_FALSE(o.progressNotKept);
    auto notKept = ParseOptions({"--data-dir", "/data", "--progress-not-kept"});
    ASSERT_EQ(notKept.error, "");
    EXPECT_TRUE(notKept.options.progressNotKept);
}

// Bare words after --check-levels are gathered as levels, while a word that follows an option
// wanting a value belongs to that option. In the first line "3" therefore goes to --jobs and "B"
// to --best-inputs, leaving two levels.
TEST(OptionsTest, TheCheckerTakesALevelListUpToTheNextOptionAndAutoplayALevel) {
    auto r =
        ParseOptions({"--check-levels", "1-1", "2-10", "--jobs", "3", "--best-inputs", "B", "--seed", "4"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.checkLevels);
    EXPECT_EQ(r.options.checkList, (std::vector<std::string>{"1-1", "2-10"}));
    EXPECT_EQ(r.options.jobs, 3);
    EXPECT_EQ(r.options.bestInputs, "B");
    EXPECT_EQ(r.options.seed, 4u);
    // Levels may also follow another of the checker's options.
    auto later = ParseOptions({"--check-levels", "--jobs", "4", "1-1", "--seed", "2", "1-2"});
    ASSERT_EQ(later.error, "");
    // The list picks up again after each option's value: "4" and "2" are taken by --jobs and
    // --seed, and the two levels keep their order.
    EXPECT_EQ(later.options.checkList, (std::vector<std::string>{"1-1", "1-2"}));
    EXPECT_EQ(later.options.jobs, 4);
    EXPECT_NE(ParseOptions({"1-1", "--check-levels"}).error, "") << "a level before --check-levels";
    // A level that comes after another option is still checked for range, and there is no stage 3.
    EXPECT_NE(ParseOptions({"--check-levels", "--jobs", "4", "3-1"}).error, "");
    auto all = ParseOptions({"--check-levels"});
    ASSERT_EQ(all.error, "");
    EXPECT_TRUE(all.options.checkLevels);
    // With no levels named, the list is left empty without an error, so code that reads it must be
    // ready for an empty list.
    EXPECT_TRUE(all.options.checkList.empty());

    auto hand = ParseOptions(
        {"--check-levels", "--tries", "40", "--spreads", "0,67,100", "--holds", "5-20", "--by-clock"});
    ASSERT_EQ(hand.error, "");
    EXPECT_EQ(hand.options.tries, 40);
    // Split at the commas, in the order given, and kept in milliseconds.
    EXPECT_EQ(hand.options.spreadsMs, (std::vector<double>{0, 67, 100}));
    // holdLonger can be unset, so it is tested before being dereferenced.
    ASSERT_TRUE(hand.options.holdLonger);
    // The range is typed in hundredths of the stored unit: "5-20" becomes 0.05 and 0.20.
    EXPECT_DOUBLE_EQ(hand.options.holdLonger->first, 0.05);
    EXPECT_DOUBLE_EQ(hand.options.holdLonger->second, 0.20);
    EXPECT_TRUE(hand.options.byClock);

    auto play = ParseOptions({"--autoplay", "--level", "1-2", "--headless", "--record", "r.json"});
    ASSERT_EQ(play.error, "");
    EXPECT_TRUE(play.options.autoplay);
    EXPECT_EQ(play.options.level, "1-2");
    EXPECT_EQ(play.options.record, "r.json");
}

// The text picks the type: a plain whole number becomes an int, a number with a point or an
// exponent a float, and the rest stays a string. std::get throws if the variant holds another
// type, so each line checks the type as well as the value.
TEST(OptionsTest, PrefValuesTakeTheFormOfTheirText) {
    auto r = ParseOptions({"--pref", "TotalCoins=250", "--pref", "Volume=0.5", "--pref", "Name=Bee", "--pref",
                           "Big=1e3", "--pref", "Neg=-4", "--pref", "Odd=inf", "--pref", "Empty=", "--pref",
                           "Eq=a=b"});
    ASSERT_EQ(r.error, "");
    const auto& p = r.options.prefs;
    // Must hold before the indexing below; the entries come in the order of the command line.
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p[0].key, "TotalCoins");
    EXPECT_EQ(std::get<int>(p[0].value), 250);
    EXPECT_FLOAT_EQ(std::get<float>(p[1].value), 0.5f);
    EXPECT_EQ(std::get<std::string>(p[2].value), "Bee");
    // "1e3" is a whole number in value, but its exponent form makes it a float.
    EXPECT_FLOAT_EQ(std::get<float>(p[3].value), 1000.0f);
    EXPECT_EQ(std::get<int>(p[4].value), -4);
    // C's number parsers read "inf" as infinity; here it has to stay text.
    EXPECT_EQ(std::get<std::string>(p[5].value), "inf");
    // An empty value is accepted, unlike an empty key, which is refused among the mistakes below.
    EXPECT_EQ(std::get<std::string>(p[6].value), "");
    EXPECT_EQ(p[7].key, "Eq");
    // Only the first equals sign separates key from value, so the value may contain more of them.
    EXPECT_EQ(std::get<std::string>(p[7].value), "a=b");
}

// One refused command line and a fragment its message has to contain. The fragment must not be
// empty, since an empty one is found in any text.
struct BadCase {
    std::vector<std::string> args;
    const char* mustSay;
};

class BadOptionsTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadOptionsTest, IsRefusedWithAMessage) {
    auto r = ParseOptions(GetParam().args);
    // An accepted line fails here too: its error is empty, so the fragment is not found.
    EXPECT_NE(r.error.find(GetParam().mustSay), std::string::npos) << r.error;
}

// The cases cover missing values, bad forms, numbers out of range, and options that need or
// exclude others. Two mistakes in one option can need different messages: "--frames 0" must say
// "at least 1", while "12x" must say "whole number". Lists and ranges are checked inside as well:
// "33,,67" has an empty item, and "30-10" runs backwards. The tests are numbered by position, so a
// case inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, BadOptionsTest,
    ::testing::Values(
        BadCase{{"--bogus"}, "unknown option \"--bogus\""}, BadCase{{"--frames"}, "--frames needs a value"},
        BadCase{{"--frames", "0"}, "at least 1"}, BadCase{{"--frames", "12x"}, "whole number"},
        BadCase{{"--seed", "-3"}, "--seed wants"}, BadCase{{"--network", "lan"}, "none, wifi or carrier"},
        BadCase{{"--level", "3-1"}, "stage of 1-2"}, BadCase{{"--level", "1-11"}, "level of 1-10"},
        BadCase{{"--level", "one"}, "STAGE-LEVEL"}, BadCase{{"--pref", "NoEquals"}, "KEY=VALUE"},
        BadCase{{"--pref", "=5"}, "a key before"}, BadCase{{"--pref"}, "--pref needs a value"},
        BadCase{{"--scene", "A", "--level", "1-1"}, "cannot be used together"},
        BadCase{{"--bench", "--level", "1-1"}, "--bench runs fixed workloads"},
        BadCase{{"--bench", "--screenshot", "s.png"}, "--bench runs fixed workloads"},
        BadCase{{"--check-levels", "1-1", "3-1"}, "stage of 1-2"},
        BadCase{{"--check-levels", "--data-dir", "D"}, "--check-levels plays from a fresh start"},
        BadCase{{"--check-levels", "--level", "1-1"}, "--check-levels plays from a fresh start"},
        BadCase{{"--best-inputs", "B"}, "--best-inputs goes with --check-levels"},
        BadCase{{"--jobs", "2"}, "--jobs goes with"},
        BadCase{{"--check-levels", "--jobs", "0"}, "--jobs wants"},
        BadCase{{"--autoplay"}, "--autoplay wants the level"},
        BadCase{{"--autoplay", "--level", "1-1", "--input", "i.json"}, "--autoplay plays from a fresh start"},
        BadCase{{"--autoplay", "--level", "1-1", "--data-dir", "D"}, "--autoplay plays from a fresh start"},
        BadCase{{"--record"}, "--record needs a value"},
        BadCase{{"--bench", "--fps-log", "f.tsv"}, "--bench runs fixed workloads"},
        BadCase{{"--fps-log"}, "--fps-log needs a value"},
        BadCase{{"--tries", "5"}, "go with --check-levels"},
        BadCase{{"--by-clock"}, "go with --check-levels"},
        BadCase{{"--check-levels", "--tries", "0"}, "--tries wants"},
        BadCase{{"--check-levels", "--spreads", "33,,67"}, "--spreads wants"},
        BadCase{{"--check-levels", "--spreads", "-5"}, "--spreads wants"},
        BadCase{{"--check-levels", "--holds", "30-10"}, "--holds wants"},
        BadCase{{"--check-levels", "--holds", "10"}, "--holds wants"}));

}  // namespace
}  // namespace app
