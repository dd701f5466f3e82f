// The browser build's floating-point text conversions, checked against the desktop library's
// std::to_chars and std::from_chars.
#include "engine/platform/float_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::platform::GeneralFromChars;
using engine::platform::ShortestToChars;

// Returns the text ShortestToChars writes for v. A failed conversion is recorded with EXPECT, so
// the caller's loop goes on to its other samples.
template <class F>
std::string Ours(F v) {
    char buf[128];
    auto r = ShortestToChars(buf, buf + sizeof buf, v);
    EXPECT_EQ(r.ec, std::errc()) << static_cast<double>(v);
    return std::string(buf, r.ptr);
}

// The reference text for Ours. It needs no error check, because 128 characters hold the shortest
// form of any float or double.
template <class F>
std::string Standard(F v) {
    char buf[128];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

template <class F>
std::vector<F> Samples() {
    // The literals are floats even when F is double, so 0.1f arrives there as 0.10000000149011612
    // and tests a long text instead of "0.1".
    std::vector<F> v = {0.0f,
                        -0.0f,
                        1.0f,
                        -1.0f,
                        0.1f,
                        0.5f,
                        2.5f,
                        100.0f,
                        1e7f,
                        1e-5f,
                        123456.0f,
                        3.14159f,
                        0.3f,
                        1e21f,
                        1.5e-7f,
                        std::numeric_limits<F>::max(),
                        std::numeric_limits<F>::min(),
                        std::numeric_limits<F>::lowest(),
                        std::numeric_limits<F>::denorm_min(),
                        std::numeric_limits<F>::epsilon(),
                        std::numeric_limits<F>::infinity(),
                        -std::numeric_limits<F>::infinity()};
    // Numbers of every size, from random bit patterns (fixed seed).
    std::mt19937_64 random(17);
    // Random bits spread the exponent evenly over its range, where random values from an interval
    // would crowd near its upper end.
    for (int i = 0; i < 3000; ++i) {
        F f;
        // A float takes the low 32 bits of the 64 drawn. memcpy moves the bits across unchanged,
        // where a cast would convert the number.
        if constexpr (sizeof(F) == 4) {
            auto bits = static_cast<std::uint32_t>(random());
            std::memcpy(&f, &bits, sizeof f);
        } else {
            std::uint64_t bits = random();
            std::memcpy(&f, &bits, sizeof f);
        }
        // Drops NaN, which never equals itself and would fail the round trip below, and random
        // infinities, which are already in the list.
        if (std::isfinite(f)) v.push_back(f);
    }
    // And the short decimals a game writes.
    for (int i = -2000; i <= 2000; ++i) v.push_back(static_cast<F>(i) / 16 + static_cast<F>(i) / 1000);
    return v;
}

// Equal text means the same digits and the same choice of notation: 100 stays "100", while 1e7
// becomes "1e+07" because that is shorter than "10000000".
TEST(FloatTextTest, FloatsTurnIntoTheSameShortestTextAsTheStandardLibrary) {
    for (float v : Samples<float>()) EXPECT_EQ(Ours(v), Standard(v)) << static_cast<double>(v);
}

TEST(FloatTextTest, DoublesTurnIntoTheSameShortestTextAsTheStandardLibrary) {
    for (double v : Samples<double>()) EXPECT_EQ(Ours(v), Standard(v)) << v;
}

// "1234.5" needs six characters and the buffer has three, so the call has to report the error
// instead of giving a cut number.
TEST(FloatTextTest, TooSmallABufferIsRefused) {
    char buf[3];
    auto r = ShortestToChars(buf, buf + sizeof buf, 1234.5);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
}

// Reads the text with both parsers and compares error code, stopping place and value. F has to be
// named by the caller, as it cannot be deduced from the text.
template <class F>
void ExpectSameReading(const std::string& text) {
    F ours = -7, standard = -7;
    auto a = GeneralFromChars(text.data(), text.data() + text.size(), ours);
    auto b = std::from_chars(text.data(), text.data() + text.size(), standard);
    EXPECT_EQ(a.ec, b.ec) << text;
    // The stopping place is compared on failure too, as an offset from the start of the text.
    EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << text;
    // After an error std::from_chars leaves its -7 in place, so there is no number to compare.
    if (b.ec == std::errc()) {
        if (std::isnan(standard))
            EXPECT_TRUE(std::isnan(ours)) << text;
        else
            EXPECT_EQ(ours, standard) << text;
    }
}

// Covers where reading stops as well as what is read: "1e" gives 1 and stops before the e, since
// an exponent needs digits, and "+1" and " 1" are refused.
TEST(FloatTextTest, TextIsReadAsTheStandardLibraryReadsIt) {
    const std::vector<std::string> texts = {"0",
                                            "-0",
                                            "1",
                                            "1.5",
                                            "-2.25",
                                            ".5",
                                            "5.",
                                            "1e3",
                                            "1E-3",
                                            "2.5e+2",
                                            "1e",
                                            "1e+",
                                            "3.x",
                                            "12abc",
                                            "",
                                            "-",
                                            ".",
                                            "+1",
                                            " 1",
                                            "abc",
                                            "inf",
                                            "-Infinity",
                                            "INFx",
                                            "nan",
                                            "nan(123)",
                                            "nan(",
                                            "1e400",
                                            "0.1000000000000000055511151231257827",
                                            "340282346638528859811704183484516925440",
                                            "7.0e-1junk",
                                            "5e-324",
                                            "1e-400",
                                            "1e-40",
                                            "1e-46"};
    // The same text can fall differently in each type: 1e-46 is too small for a float but an
    // ordinary double, and 1e400 is too large for both.
    for (const auto& t : texts) {
        ExpectSameReading<float>(t);
        ExpectSameReading<double>(t);
    }
}

// Shortest text must still hold enough digits to give back the exact double. Zero and minus zero
// compare equal here, so their sign is checked by the text comparison above.
TEST(FloatTextTest, EveryTextWrittenReadsBackAsTheSameNumber) {
    for (double v : Samples<double>()) {
        std::string text = Ours(v);
        double back = 0;
        auto r = GeneralFromChars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(r.ec, std::errc()) << text;
        EXPECT_EQ(back, v) << text;
    }
}

}  // namespace
