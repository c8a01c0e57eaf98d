// The portable number text must match std::to_chars byte for byte, so that
// journals and settings files read the same from every build.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/core/NumberText.h"

using engine::parseFloatText;
using engine::shortestText;

namespace {

// Gives the reference text the tests compare against. std::to_chars writes no terminating zero, so
// the string is built from the start of the buffer up to the returned end pointer.
template <typename T>
std::string viaToChars(T v) {
    // The overload without a format picks the shortest text that reads back exactly, at most 24
    // characters for a finite double, so the buffer has ample room.
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

struct Case {
    double value;
    const char* text;
};

class NumberTextTable : public ::testing::TestWithParam<Case> {};

TEST_P(NumberTextTable, WritesWhatToCharsWrites) {
    const Case& c = GetParam();
    // The literal pins the expected text and the next check compares the library's, so a wrong
    // table entry shows up as well as a wrong writer.
    EXPECT_EQ(shortestText(c.value), c.text);
    EXPECT_EQ(shortestText(c.value), viaToChars(c.value));
}

// Fixed against scientific (fixed wins ties), whole numbers with their exact
// digits, the smallest subnormal, signed zero.
INSTANTIATE_TEST_SUITE_P(Cases, NumberTextTable,
                         ::testing::Values(Case{0.0, "0"}, Case{-0.0, "-0"}, Case{0.1, "0.1"},
                                           Case{0.0001, "1e-04"}, Case{0.001, "0.001"},
                                           Case{100000.0, "1e+05"}, Case{123456.0, "123456"},
                                           Case{1.0 / 3, "0.3333333333333333"}, Case{5e-324, "5e-324"},
                                           Case{1e21, "1e+21"}, Case{1.25, "1.25"},
                                           Case{-316676276224.0, "-316676276224"},
                                           Case{123456789012345680.0, "123456789012345680"},
                                           Case{16.666666666666668, "16.666666666666668"}));

TEST(NumberText, MatchesToCharsOnRandomBitsAndPowersOfTwo) {
    // A fixed seed gives the same sequence on each run, so a failing bit pattern can be
    // reproduced.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200000; ++i) {
        const uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        float f;
        // The low half of the same draw serves as the float's bits, so one draw tests both widths.
        const uint32_t low = uint32_t(bits);
        std::memcpy(&f, &low, sizeof f);
        // Random bits also form NaNs and infinities, which are left out of the comparison.
        if (std::isfinite(d)) {
            ASSERT_EQ(shortestText(d), viaToChars(d)) << "bits " << bits;
        }
        if (std::isfinite(f)) {
            ASSERT_EQ(shortestText(f), viaToChars(f)) << "bits " << low;
        }
        // Sixtieths of a second rarely end in decimal: 1000 / 60 gives 16.666666666666668, which
        // needs all 17 digits.
        const double frame = double(rng() % 100000) / 60.0;  // journal times
        ASSERT_EQ(shortestText(frame), viaToChars(frame));
    }
    // From the smallest subnormal to the largest finite power; 1024 would overflow to infinity. At
    // most powers of two the gap to the next lower double is half the gap above, an edge case for
    // shortest digits.
    for (int e = -1074; e < 1024; ++e)
        ASSERT_EQ(shortestText(std::ldexp(1.0, e)), viaToChars(std::ldexp(1.0, e)));
    for (int e = -149; e < 128; ++e)
        ASSERT_EQ(shortestText(std::ldexp(1.f, e)), viaToChars(std::ldexp(1.f, e)));
}

TEST(NumberText, ReadsBackEveryFloatItWrites) {
    std::mt19937 rng(3);
    for (int i = 0; i < 50000; ++i) {
        uint32_t bits = rng();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isfinite(f)) continue;
        const std::string t = shortestText(f);
        float back = 0;
        ASSERT_TRUE(parseFloatText(t.data(), t.data() + t.size(), back)) << t;
        // Comparing bytes tells -0 from 0, which == would treat as equal.
        ASSERT_EQ(std::memcmp(&back, &f, sizeof f), 0) << t;
    }
}

struct ParseCase {
    const char* text;
    bool ok;
};

class FloatParseTable : public ::testing::TestWithParam<ParseCase> {};

// Accepts and refuses what from_chars does.
TEST_P(FloatParseTable, AgreesWithFromChars) {
    const ParseCase& c = GetParam();
    const char* b = c.text;
    const char* e = b + std::strlen(b);
    float ours = -7.f, theirs = -7.f;
    const bool ok = parseFloatText(b, e, ours);
    auto r = std::from_chars(b, e, theirs);
    // from_chars succeeds on a valid prefix, so the end pointer must be checked too: "1.5x" yields
    // 1.5 and stops at the x, and "0x10" yields 0. "1e40" fails through the error code, being out
    // of range for a float.
    const bool theirsOk = r.ec == std::errc() && r.ptr == e;
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(ok, theirsOk) << c.text;
    // A refused text yields no number, so the values are compared only after success.
    if (ok) {
        EXPECT_EQ(ours, theirs);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FloatParseTable,
                         ::testing::Values(ParseCase{"1", true}, ParseCase{"-2.5", true},
                                           ParseCase{"1e-04", true}, ParseCase{"+1", false},
                                           ParseCase{" 1", false}, ParseCase{"1 ", false},
                                           ParseCase{"0x10", false}, ParseCase{"", false},
                                           ParseCase{"1.5x", false}, ParseCase{"1e40", false},
                                           ParseCase{"abc", false}));

}  // namespace
