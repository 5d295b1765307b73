#include <atomic>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <locale.h>
#if !defined(_WIN32)
#include <langinfo.h>
#endif

#include "shaders/QORMoxShading.h"
#include "support/CommaLocale.h"
#include "support/FloatBits.h"

namespace {

// Written into outputs beforehand, to see which ones a call leaves alone.
constexpr float kUntouched = -7.25f;

// Every component with exactly the expected bits (a NaN only matches the same NaN).
::testing::AssertionResult SameFloats(const std::vector<float>& actual,
                                      const std::vector<float>& expected)
{
    using testing_support::Bits;
    using testing_support::Show;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (Bits(actual[i]) != Bits(expected[i]))
            return ::testing::AssertionFailure()
                   << "component " << i << ": " << Show(actual[i]) << " vs " << Show(expected[i]);
    }
    return ::testing::AssertionSuccess();
}

struct Case {
    const char* text;
    int result;
    std::vector<float> values; // kUntouched where nothing is written
};

TEST(sscanfScalar, ReadsOneFloat)
{
    const Case cases[] = {
        {"0.5", 1, {0.5f}},           {"  -2.25e1xyz", 1, {-22.5f}},
        {"abc", 0, {kUntouched}},     {"", -1, {kUntouched}},
        {" \t\n ", -1, {kUntouched}}, {"0,5", 1, {0.0f}}, // the "C" decimal point only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "text \"" << c.text << "\"");
        float value = kUntouched;
        EXPECT_EQ(sscanfScalar(c.text, &value), c.result);
        EXPECT_TRUE(SameFloats({value}, c.values));
    }
}

TEST(sscanfVector, ReadsBlankOrCommaSeparatedComponents)
{
    const Case cases[] = {
        {"1 2 3", 3, {1, 2, 3}},
        {"1\t2\n3", 3, {1, 2, 3}},
        {"  0.1   0.2 0.3  ", 3, {0.1f, 0.2f, 0.3f}},
        {"1,2,3", 3, {1, 2, 3}},
        {"1, 2,\t3", 3, {1, 2, 3}},
        // The first attempt stores 1 and stops at the comma, the second at the blank.
        {"1 ,2,3", 1, {1, kUntouched, kUntouched}},
        // The first stores 1 and 2 and gives 2; the second stores 1 and gives 1.
        {"1 2", 1, {1, 2, kUntouched}},
        {"1,2", 2, {1, 2, kUntouched}},
        {"x 2 3", 0, {kUntouched, kUntouched, kUntouched}},
        {"", -1, {kUntouched, kUntouched, kUntouched}},
        {"   ", -1, {kUntouched, kUntouched, kUntouched}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "text \"" << c.text << "\"");
        float x = kUntouched, y = kUntouched, z = kUntouched;
        EXPECT_EQ(sscanfVector(c.text, &x, &y, &z), c.result);
        EXPECT_TRUE(SameFloats({x, y, z}, c.values));
    }
}

TEST(sscanfColor, ReadsBlankOrCommaSeparatedComponents)
{
    const Case cases[] = {
        {"0.1 0.2 0.3 0.4", 4, {0.1f, 0.2f, 0.3f, 0.4f}},
        {"0.1,0.2, 0.3,0.4", 4, {0.1f, 0.2f, 0.3f, 0.4f}},
        // Three of four: the comma attempt runs, stores r again and gives 1.
        {"1 2 3", 1, {1, 2, 3, kUntouched}},
        {"1,2,3", 3, {1, 2, 3, kUntouched}},
        {"", -1, {kUntouched, kUntouched, kUntouched, kUntouched}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "text \"" << c.text << "\"");
        float r = kUntouched, g = kUntouched, b = kUntouched, a = kUntouched;
        EXPECT_EQ(sscanfColor(c.text, &r, &g, &b, &a), c.result);
        EXPECT_TRUE(SameFloats({r, g, b, a}, c.values));
    }
}

// The "%f" grammar as glibc scans it under "C", the same on every target:
// the expected results and bits are those of glibc's sscanf.
TEST(sscanfScalar, ReadsTheWholeFloatGrammar)
{
    using testing_support::FromBits;
    struct GrammarCase {
        const char* text;
        int result;
        std::uint32_t bits; // 0xc0e80000 (kUntouched) where nothing is written
    };
    const GrammarCase cases[] = {
        // Hexadecimal floats; "0x" alone converts nothing, "0x." reads its "0".
        {"0x1p3", 1, 0x41000000u},
        {"0X1P3", 1, 0x41000000u},
        {"0x1.8p1", 1, 0x40400000u},
        {"-0x.8", 1, 0xbf000000u},
        {"0x1e", 1, 0x41f00000u},
        {"0x1p", 1, 0x3f800000u},
        {"0x1p+", 1, 0x3f800000u},
        {"0x1p-149", 1, 0x00000001u},
        {"0x1p-150", 1, 0x00000000u},
        {"0x1.8p-150", 1, 0x00000001u},
        {"0x1p128", 1, 0x7f800000u},
        {"0x", 0, 0xc0e80000u},
        {"0x.", 1, 0x00000000u},
        {"0x.p1", 1, 0x00000000u},
        {"0xg", 0, 0xc0e80000u},
        // Hex rounding: halfway cases to even, a nonzero tail past the 60th
        // bit, a subnormal rounding up to the least normal, overflow by rounding.
        {"0x1.000001p0", 1, 0x3f800000u},
        {"0x1.000003p0", 1, 0x3f800002u},
        {"0x1.00000100000000000000001p0", 1, 0x3f800001u},
        {"0x1.8p-149", 1, 0x00000002u},
        {"0x1.7ffffffffffffffffffp-149", 1, 0x00000001u},
        {"0x.fffffffp-126", 1, 0x00800000u},
        {"0x1.fffffefp127", 1, 0x7f7fffffu},
        {"0x1.ffffffp127", 1, 0x7f800000u},
        {"0x.0000000000000000000000000000000000000001p160", 1, 0x3f800000u},
        {"0x100000000000000000000000000000000p-128", 1, 0x3f800000u},
        // Exponents near the ends of int, whatever the digits.
        {"0x7p2147483520", 1, 0x7f800000u},
        {"0x1p-2147483648", 1, 0x00000000u},
        {"0x0p2147483520", 1, 0x00000000u},
        // Infinity and NaN spellings; a started "infinity" must be complete.
        {"inf", 1, 0x7f800000u},
        {"INF", 1, 0x7f800000u},
        {"infinity", 1, 0x7f800000u},
        {"-infinity", 1, 0xff800000u},
        {"+Inf", 1, 0x7f800000u},
        {"infx", 1, 0x7f800000u},
        {"infin", 0, 0xc0e80000u},
        {"infix", 0, 0xc0e80000u},
        {"nan", 1, 0x7fc00000u},
        {"-nan", 1, 0xffc00000u},
        {"NaN", 1, 0x7fc00000u},
        {"nan(123)", 1, 0x7fc00000u},
        {"nax", 0, 0xc0e80000u},
        // Partial exponents read as the mantissa alone.
        {"1e", 1, 0x3f800000u},
        {"1e+", 1, 0x3f800000u},
        {"1e-", 1, 0x3f800000u},
        {"1ex", 1, 0x3f800000u},
        {"1E3", 1, 0x447a0000u},
        {"1e+5x", 1, 0x47c35000u},
        // Signs and blanks.
        {"+.5", 1, 0x3f000000u},
        {"-0", 1, 0x80000000u},
        {"-", 0, 0xc0e80000u},
        {"+", 0, 0xc0e80000u},
        {"+-1", 0, 0xc0e80000u},
        {"- 1", 0, 0xc0e80000u},
        {"\t\n\v\f\r 12", 1, 0x41400000u},
        // Points: one per number, none after the exponent letter.
        {".e1", 0, 0xc0e80000u},
        {".", 0, 0xc0e80000u},
        {"-.", 0, 0xc0e80000u},
        {"5.", 1, 0x40a00000u},
        {"1.2.3", 1, 0x3f99999au},
        {"1e5.5", 1, 0x47c35000u},
        // Overlong digit strings, exactly rounded (the last one just above a
        // halfway point between two floats).
        {"123456789012345678901234567890123456789", 1, 0x7eb9c1d3u},
        {"0."
         "00000000000000000000000000000000000000000000000000100000000000000000000000000000000001e5"
         "0",
         1, 0x3dcccccdu},
        {"1.00000005960464477539062500000000000000000000000000000000000001", 1, 0x3f800001u},
        // Subnormals and underflow to a signed zero.
        {"1e-40", 1, 0x000116c2u},
        {"1.4e-45", 1, 0x00000001u},
        {"7e-46", 1, 0x00000000u},
        {"-1e-50", 1, 0x80000000u},
        // Overflow to a signed infinity.
        {"1e40", 1, 0x7f800000u},
        {"-1e40", 1, 0xff800000u},
        {"3.4028236e38", 1, 0x7f800000u},
        {"1e99999999999999999999", 1, 0x7f800000u},
        {"0e99999999999999999999", 1, 0x00000000u},
    };
    for (const GrammarCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "text \"" << c.text << "\"");
        float value = kUntouched;
        EXPECT_EQ(sscanfScalar(c.text, &value), c.result);
        EXPECT_TRUE(SameFloats({value}, {FromBits(c.bits)}));
    }
}

// Each conversion goes on where the previous one stopped, which may lie past
// what converted ("1e" is taken whole).
TEST(TextReaders, GoOnWhereEachConversionStopped)
{
    using testing_support::FromBits;
    struct StopCase {
        const char* text;
        int result;
        std::vector<std::uint32_t> bits;
    };
    const StopCase vectorCases[] = {
        {"1e 2 3", 3, {0x3f800000u, 0x40000000u, 0x40400000u}},
        {"1e+,2,3", 3, {0x3f800000u, 0x40000000u, 0x40400000u}},
        {"0x1p3,inf,nan", 3, {0x41000000u, 0x7f800000u, 0x7fc00000u}},
        {"inf nan -0x1p-1", 3, {0x7f800000u, 0x7fc00000u, 0xbf000000u}},
        {"infin 2 3", 0, {0xc0e80000u, 0xc0e80000u, 0xc0e80000u}},
        {"nan(1) 2 3", 1, {0x7fc00000u, 0xc0e80000u, 0xc0e80000u}},
        {"1.2.3 4 5", 3, {0x3f99999au, 0x3e99999au, 0x40800000u}},
        {"0x. 1 2", 3, {0x00000000u, 0x3f800000u, 0x40000000u}},
        {"1e5.5 6", 3, {0x47c35000u, 0x3f000000u, 0x40c00000u}},
        {".e1 2 3", 0, {0xc0e80000u, 0xc0e80000u, 0xc0e80000u}},
    };
    for (const StopCase& c : vectorCases) {
        SCOPED_TRACE(::testing::Message() << "vector \"" << c.text << "\"");
        float x = kUntouched, y = kUntouched, z = kUntouched;
        EXPECT_EQ(sscanfVector(c.text, &x, &y, &z), c.result);
        EXPECT_TRUE(
            SameFloats({x, y, z}, {FromBits(c.bits[0]), FromBits(c.bits[1]), FromBits(c.bits[2])}));
    }
    const StopCase colorCases[] = {
        {"1e 2e 3e 4e", 4, {0x3f800000u, 0x40000000u, 0x40400000u, 0x40800000u}},
        {"-infinity,+inf,-nan,0x1p-149", 4, {0xff800000u, 0x7f800000u, 0xffc00000u, 0x00000001u}},
        {"nan nan nan", 1, {0x7fc00000u, 0x7fc00000u, 0x7fc00000u, 0xc0e80000u}},
        {"0x1p3 0x1p 0x 4", 1, {0x41000000u, 0x3f800000u, 0xc0e80000u, 0xc0e80000u}},
    };
    for (const StopCase& c : colorCases) {
        SCOPED_TRACE(::testing::Message() << "colour \"" << c.text << "\"");
        float r = kUntouched, g = kUntouched, b = kUntouched, a = kUntouched;
        EXPECT_EQ(sscanfColor(c.text, &r, &g, &b, &a), c.result);
        EXPECT_TRUE(SameFloats({r, g, b, a}, {FromBits(c.bits[0]), FromBits(c.bits[1]),
                                              FromBits(c.bits[2]), FromBits(c.bits[3])}));
    }
}

TEST(TextReaders, NullTextReadsAsEmpty)
{
    float v[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    EXPECT_EQ(sscanfScalar(nullptr, &v[0]), -1);
    EXPECT_EQ(sscanfVector(nullptr, &v[0], &v[1], &v[2]), -1);
    EXPECT_EQ(sscanfColor(nullptr, &v[0], &v[1], &v[2], &v[3]), -1);
    EXPECT_TRUE(
        SameFloats({v[0], v[1], v[2], v[3]}, {kUntouched, kUntouched, kUntouched, kUntouched}));
}

// A null output stops each scan before its component: the result counts the
// components stored before it, or is -1 when the text ends first.
TEST(TextReaders, NullOutputStopsTheScanBeforeItsComponent)
{
    struct NullCase {
        const char* text;
        int nullAt; // index of the null output
        int result;
        std::vector<float> values;
    };
    const NullCase vectorCases[] = {
        {"1 2 3", 1, 1, {1, kUntouched, kUntouched}},
        {"1 2 3", 2, 1, {1, 2, kUntouched}}, // the comma attempt gives 1
        {"1,2,3", 2, 2, {1, 2, kUntouched}},
        {"1 2 3", 0, 0, {kUntouched, kUntouched, kUntouched}},
        {"", 0, -1, {kUntouched, kUntouched, kUntouched}},
        {"  ", 1, -1, {kUntouched, kUntouched, kUntouched}},
        {"abc", 0, 0, {kUntouched, kUntouched, kUntouched}},
    };
    for (const NullCase& c : vectorCases) {
        SCOPED_TRACE(::testing::Message() << "vector \"" << c.text << "\" null at " << c.nullAt);
        float v[3] = {kUntouched, kUntouched, kUntouched};
        float* out[3] = {&v[0], &v[1], &v[2]};
        out[c.nullAt] = nullptr;
        EXPECT_EQ(sscanfVector(c.text, out[0], out[1], out[2]), c.result);
        EXPECT_TRUE(SameFloats({v[0], v[1], v[2]}, c.values));
    }
    const NullCase colorCases[] = {
        {"1 2 3 4", 3, 1, {1, 2, 3, kUntouched}},
        {"1,2,3,4", 3, 3, {1, 2, 3, kUntouched}},
        {"1 2 3 4", 0, 0, {kUntouched, kUntouched, kUntouched, kUntouched}},
    };
    for (const NullCase& c : colorCases) {
        SCOPED_TRACE(::testing::Message() << "colour \"" << c.text << "\" null at " << c.nullAt);
        float v[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
        float* out[4] = {&v[0], &v[1], &v[2], &v[3]};
        out[c.nullAt] = nullptr;
        EXPECT_EQ(sscanfColor(c.text, out[0], out[1], out[2], out[3]), c.result);
        EXPECT_TRUE(SameFloats({v[0], v[1], v[2], v[3]}, c.values));
    }
    EXPECT_EQ(sscanfScalar("0.5", nullptr), 0);
    EXPECT_EQ(sscanfScalar(" ", nullptr), -1);
}

// The locale tests; skipped only when no comma-decimal locale can be had.
class TextReadersInLocales : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (CommaLocale::Name().empty())
            GTEST_SKIP() << "no comma-decimal locale is installed, nor could one be generated";
    }
};

// Restores the global numeric locale when a test ends.
class GlobalNumericLocale {
public:
    GlobalNumericLocale() : saved_(std::setlocale(LC_NUMERIC, nullptr)) {}
    ~GlobalNumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }

private:
    std::string saved_;
};

TEST_F(TextReadersInLocales, ReadPointDecimalsUnderACommaLocale)
{
    const GlobalNumericLocale restore;
    const char* set = std::setlocale(LC_NUMERIC, CommaLocale::Name().c_str());
    ASSERT_NE(set, nullptr);
    const std::string name = set;
    // The locale is in force: a bare scan reads the comma as the decimal point.
    float check = 0.0f;
    ASSERT_EQ(std::sscanf("0,5", "%f", &check), 1);
    ASSERT_EQ(check, 0.5f);

    float x = kUntouched, y = kUntouched, z = kUntouched;
    EXPECT_EQ(sscanfVector("0.1 0.2 0.3", &x, &y, &z), 3);
    EXPECT_TRUE(SameFloats({x, y, z}, {0.1f, 0.2f, 0.3f}));
    float r, g, b, a;
    EXPECT_EQ(sscanfColor("0.1,0.2,0.3,0.4", &r, &g, &b, &a), 4);
    EXPECT_TRUE(SameFloats({r, g, b, a}, {0.1f, 0.2f, 0.3f, 0.4f}));
    float s = kUntouched;
    EXPECT_EQ(sscanfScalar("2.5", &s), 1);
    EXPECT_EQ(s, 2.5f);

    // The process's locale is still the comma locale.
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), name);
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}

#if !defined(_WIN32)
TEST_F(TextReadersInLocales, RestoreTheCallingThreadsOwnLocale)
{
    const locale_t comma =
        newlocale(LC_ALL_MASK, CommaLocale::Name().c_str(), static_cast<locale_t>(0));
    ASSERT_NE(comma, static_cast<locale_t>(0));
    const locale_t before = uselocale(comma);

    float x = kUntouched, y = kUntouched, z = kUntouched;
    EXPECT_EQ(sscanfVector("0.1 0.2 0.3", &x, &y, &z), 3);
    EXPECT_TRUE(SameFloats({x, y, z}, {0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(uselocale(static_cast<locale_t>(0)), comma);

    uselocale(before);
    freelocale(comma);
}
#endif

TEST_F(TextReadersInLocales, ThreadsParseWhileTheGlobalNumericLocaleChanges)
{
    const GlobalNumericLocale restore;
    const std::string name = CommaLocale::Name();
    std::atomic<bool> stop{false};
    std::atomic<int> switches{0};
    std::thread switcher([&] {
        while (!stop.load()) {
            std::setlocale(LC_NUMERIC, name.c_str());
            std::setlocale(LC_NUMERIC, "C");
            switches.fetch_add(1);
        }
    });

    constexpr int kThreads = 4;
    constexpr int kIterations = 20000;
    std::atomic<int> wrong{0};
    std::vector<std::thread> parsers;
    for (int t = 0; t < kThreads; ++t) {
        parsers.emplace_back([&] {
            for (int i = 0; i < kIterations; ++i) {
                float x = 0, y = 0, z = 0, r = 0, g = 0, b = 0, a = 0, s = 0;
                const bool right = sscanfVector("0.1 0.2 0.3", &x, &y, &z) == 3 && x == 0.1f &&
                                   y == 0.2f && z == 0.3f &&
                                   sscanfColor("1.5,2.25, 3.125,0.5", &r, &g, &b, &a) == 4 &&
                                   r == 1.5f && g == 2.25f && b == 3.125f && a == 0.5f &&
                                   sscanfScalar("-0.75", &s) == 1 && s == -0.75f;
                if (!right) wrong.fetch_add(1);
            }
        });
    }
    for (std::thread& p : parsers)
        p.join();
    stop.store(true);
    switcher.join();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(switches.load(), 0);
}

} // namespace
