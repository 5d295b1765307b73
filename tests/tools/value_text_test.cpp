// Option values from text: whole-text checks in front of the library's
// C-locale readers, and the shortest text that reads back the same float.
#include <clocale>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/CommaLocale.h"
#include "support/FloatBits.h"
#include "textures/Options.h"
#include "textures/ValueText.h"

namespace {

using namespace moxpreview;

// Blanks around the number are allowed and so is a leading plus, but the whole text must be used
// up. "1e39" has the right form and is refused because it exceeds the largest float, about 3.4e38.
TEST(ReadScalar, AcceptsWholeFiniteDecimalsOnly)
{
    const struct {
        const char* text;
        bool ok;
        // Read only where ok is true; the refused rows carry 0 as filler.
        float value;
    } cases[] = {
        {"0.5", true, 0.5f}, {"-2", true, -2.0f},    {"+3.25", true, 3.25f},   {".5", true, 0.5f},
        {"5.", true, 5.0f},  {"1e-3", true, 0.001f}, {"2.5E+2", true, 250.0f}, {" 7 ", true, 7.0f},
        {"-0", true, -0.0f}, {"0.1", true, 0.1f},    {"", false, 0},           {" ", false, 0},
        {"abc", false, 0},   {"0.5x", false, 0},     {"0,5", false, 0},        {"1e", false, 0},
        {"1 2", false, 0},   {".", false, 0},        {"-", false, 0},          {"nan", false, 0},
        {"inf", false, 0},   {"0x10", false, 0},     {"1e39", false, 0},       {"--1", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = ReadScalar(c.text);
        // Settles acceptance first, so that *v below is reached only when there is a value.
        ASSERT_EQ(v.has_value(), c.ok);
        if (c.ok) {
            EXPECT_SAME_FLOAT(*v, c.value);
        }
    }
}

// Nine digits cannot overflow a 32-bit int, whose maximum is 2147483647, while ten can. The limit
// is on length, not value: "1234567890" would fit and is still refused. The sign does not count as
// a digit.
TEST(ReadInteger, AcceptsNineDigitsAtMost)
{
    EXPECT_EQ(ReadInteger("3"), 3);
    EXPECT_EQ(ReadInteger("-12"), -12);
    EXPECT_EQ(ReadInteger("+999999999"), 999999999);
    for (const char* bad : {"", "3.0", "1e2", "x", "1234567890", "- 1", "2 3"})
        EXPECT_FALSE(ReadInteger(bad)) << bad;
}

// Numbers are separated either by commas, with blanks allowed after each, or by blanks alone.
// Mixing the two ("1,2 3"), a blank before a comma and an empty place between commas are all
// refused.
TEST(ReadColor, TakesThreeNumbersSeparatedOneWay)
{
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"0.9,0.9,0.85", true}, {"0.9, 0.9, 0.85", true},
        {"1 2 3", true},        {"1\t2  3", true},
        {" 1,2,3 ", true},      {"1,2", false},
        {"1,2,3,4", false},     {"1 ,2,3", false},
        {"1,2 3", false},       {"1,,2,3", false},
        {"1,2,3,", false},      {"a,b,c", false},
        {"1,2,nan", false},     {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadColor(c.text).has_value(), c.ok) << c.text;
    const Text3DRGB c = *ReadColor("0.9, -0.5, 2");
    EXPECT_SAME_FLOAT(c.r, 0.9f);
    EXPECT_SAME_FLOAT(c.g, -0.5f);
    EXPECT_SAME_FLOAT(c.b, 2.0f);
}

TEST(ReadRegion, TakesFourNumbers)
{
    // Fills x0, y0, x1, y1 in the order of the text and accepts the comma and the blank forms that
    // ReadColor does.
    const Region r = *ReadRegion("-1,2.5, 3,4");
    EXPECT_SAME_FLOAT(r.x0, -1.0f);
    EXPECT_SAME_FLOAT(r.y0, 2.5f);
    EXPECT_SAME_FLOAT(r.x1, 3.0f);
    EXPECT_SAME_FLOAT(r.y1, 4.0f);
    EXPECT_TRUE(ReadRegion("0 0 1 1"));
    // The count must be exact: neither three numbers nor five make a region.
    EXPECT_FALSE(ReadRegion("0,0,1"));
    EXPECT_FALSE(ReadRegion("0,0,1,1,1"));
}

TEST(ReadColorList, SplitsAtSemicolons)
{
    // Each piece between semicolons is read as a colour by itself, so one list may mix the comma
    // and the blank form, and a blank after a semicolon does no harm.
    const auto list = *ReadColorList("0,0,0; 1,0.5,0;1 1 1");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_SAME_FLOAT(list[1].g, 0.5f);
    EXPECT_SAME_FLOAT(list[2].b, 1.0f);
    // A semicolon separates and does not terminate: "0,0,0;" leaves an empty last piece, which is
    // no colour, and one bad piece refuses the whole list.
    for (const char* bad : {"", ";", "0,0,0;", "0,0,0;;1,1,1", "0,0"})
        EXPECT_FALSE(ReadColorList(bad)) << bad;
}

// The library's readers apply the "C" conventions to their own scans, so a
// comma-decimal locale of the process changes nothing.
TEST(ReadScalar, SameUnderACommaDecimalLocale)
{
    if (CommaLocale::Name().empty())
        GTEST_SKIP() << "no comma-decimal locale is installed, nor could one be generated";
    // Copied into a string before the locale changes, because a later setlocale call may overwrite
    // the text its pointer refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, CommaLocale::Name().c_str()), nullptr);
    // Makes sure that the locale really uses a comma, without which the readings below would prove
    // nothing.
    ASSERT_EQ(std::strcmp(std::localeconv()->decimal_point, ","), 0);
    const auto half = ReadScalar("0.5");
    const auto comma = ReadScalar("0,5");
    // Here the comma must go on separating the numbers instead of being taken as a decimal sign.
    const auto color = ReadColor("0.1,0.2,0.3");
    const std::string formatted = FormatScalar(0.25f);
    // Restored before the results are checked: a failed ASSERT leaves the function at once, and
    // the tests that follow would run under the comma locale.
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_TRUE(half);
    EXPECT_SAME_FLOAT(*half, 0.5f);
    EXPECT_FALSE(comma);
    ASSERT_TRUE(color);
    EXPECT_SAME_FLOAT(color->g, 0.2f);
    EXPECT_EQ(formatted, "0.25");
}

TEST(FormatScalar, ShortestTextThatReadsBackTheSameFloat)
{
    EXPECT_EQ(FormatScalar(0.5f), "0.5");
    // The float nearest to 0.1 is not exactly 0.1, but one digit is enough to read it back, so no
    // further digits are written.
    EXPECT_EQ(FormatScalar(0.1f), "0.1");
    EXPECT_EQ(FormatScalar(-3.0f), "-3");
    EXPECT_EQ(FormatColor({0.9f, 0.0f, 1.0f}), "0.9,0,1");
    // A fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 random(20261222);
    for (int i = 0; i < 20000; ++i) {
        // Random bits instead of random numbers reach every exponent, tiny subnormal values and
        // both signs included.
        const float v = testing_support::FromBits(static_cast<std::uint32_t>(random()));
        // Infinities and NaNs have no text that ReadScalar accepts. They are patterns with all
        // eight exponent bits set, about 1 in 256.
        if (!std::isfinite(v)) continue;
        const auto back = ReadScalar(FormatScalar(v));
        ASSERT_TRUE(back) << FormatScalar(v);
        ASSERT_SAME_FLOAT(*back, v);
    }
}

// Each hyphen is dropped and the letter after it raised, as is the first letter; digits stay.
// "tile-size-x" becomes "Tile", "Size" and "X" joined.
TEST(CatalogKey, UpperCamelCaseOfTheOptionName)
{
    EXPECT_EQ(CatalogKey("fade-size"), "FadeSize");
    EXPECT_EQ(CatalogKey("color0"), "Color0");
    EXPECT_EQ(CatalogKey("tile-size-x"), "TileSizeX");
    EXPECT_EQ(CatalogKey("z"), "Z");
}

TEST(ConvertValue, KindsAndLimits)
{
    // The last two numbers are the limits, here 1 to 3. The lower one is itself allowed, while 0
    // and 4, just outside, are not.
    const OptionSpec dimension{"dimension", Kind::Integer, "3", "", 1, 3};
    EXPECT_EQ(std::get<int>(*ConvertValue(dimension, "1")), 1);
    EXPECT_FALSE(ConvertValue(dimension, "0"));
    EXPECT_FALSE(ConvertValue(dimension, "4"));
    // A switch is written as a word in lower case and held as an int, 1 for on and 0 for off.
    const OptionSpec turbulence{"turbulence", Kind::Switch, "on", ""};
    EXPECT_EQ(std::get<int>(*ConvertValue(turbulence, "on")), 1);
    EXPECT_EQ(std::get<int>(*ConvertValue(turbulence, "off")), 0);
    EXPECT_FALSE(ConvertValue(turbulence, "On"));
    const OptionSpec direction{"direction", Kind::Direction, "x", ""};
    EXPECT_EQ(std::get<int>(*ConvertValue(direction, "x")), DirectionX);
    EXPECT_EQ(std::get<int>(*ConvertValue(direction, "y")), DirectionY);
    EXPECT_EQ(std::get<int>(*ConvertValue(direction, "z")), DirectionZ);
    // In text a direction is its letter. The number 2 is a value that CheckValue takes for a
    // direction, but not a spelling of one.
    EXPECT_FALSE(ConvertValue(direction, "2"));
    // For a list the limits count the colours instead of bounding a number: 4 to 5 here, so three
    // and six are refused.
    const OptionSpec knots{"knots", Kind::ColorList, "", "", 4, 5};
    EXPECT_FALSE(ConvertValue(knots, "0,0,0;0,0,0;0,0,0"));
    EXPECT_TRUE(ConvertValue(knots, "0,0,0;0,0,0;0,0,0;0,0,0"));
    EXPECT_FALSE(ConvertValue(knots, "0,0,0;0,0,0;0,0,0;0,0,0;0,0,0;0,0,0"));
}

} // namespace

namespace {

// Messages quote command-line and catalog text: nothing in it may steer the
// terminal, and what is printable stays as it is.
TEST(TerminalText, EscapesControlsAndBytesThatAreNotUtf8)
{
    // The input is a std::string so that it can hold a zero byte, for which the length is given by
    // hand. Literals are split after an escape where a hex digit follows, since "\x9B2" would be
    // read as one longer escape.
    const struct {
        std::string text;
        const char* shown;
    } cases[] = {
        {"plain text, caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0", // U+00A0 is no control
         "plain text, caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0"},
        {"\x1b[2J\ttab\nline\r\x7f", "\\x1b[2J\\x09tab\\x0aline\\x0d\\x7f"},
        {std::string("a\0b", 3), "a\\x00b"},
        // C1 controls, CSI and OSC among them, as the characters they are.
        {"\xC2\x9B"
         "2J\xC2\x9D"
         "0;t\xC2\x80\xC2\x9F",
         "\\u009b2J\\u009d0;t\\u0080\\u009f"},
        // Bytes that are not UTF-8, one by one: a raw CSI, a stray
        // continuation, an overlong '/', a surrogate, beyond U+10FFFF, cut short.
        {"\x9B"
         "2J",
         "\\x9b2J"},
        {"\x80\xC0\xAF", "\\x80\\xc0\\xaf"},
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},
        {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"\xE2\x82", "\\xe2\\x82"},
        {"\xC2", "\\xc2"},
        // Bidirectional overrides, isolates and marks reorder what is shown,
        // and the separators break the line: each as its code point.
        {"gpj.\xE2\x80\xAEtxt", "gpj.\\u202etxt"},
        {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "\\u202a\\u202b\\u202c\\u202d"},
        {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", "\\u2066\\u2067\\u2068\\u2069"},
        {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\u200e\\u200f\\u061c"},
        {"a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         "a\\u2028b\\u2029"},
        // Their neighbours are printable and kept.
        {"\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\xE2\x80\x8D",
         "\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\xE2\x80\x8D"},
    };
    for (const auto& c : cases) {
        // PrintToString keeps raw control bytes out of the test's own output.
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(TerminalText(c.text), c.shown);
    }
}

// Gives the byte length of the sequence that starts at the index, or 0 if none is well formed
// there. The rows sit on the edges: E0 9F BF would spell U+07FF, which fits in two bytes, and F4
// 90 80 80 would be U+110000, one past the last code point.
TEST(Utf8SequenceAt, TakesWellFormedSequencesOnly)
{
    const struct {
        const char* text;
        std::size_t length;
    } cases[] = {
        {"a", 1},
        {"\xC2\x80", 2},
        {"\xDF\xBF", 2},
        {"\xE0\xA0\x80", 3},
        {"\xED\x9F\xBF", 3}, // U+D7FF, below the surrogates
        {"\xEF\xBF\xBF", 3},
        {"\xF0\x90\x80\x80", 4},
        {"\xF4\x8F\xBF\xBF", 4}, // U+10FFFF
        {"\x80", 0},
        {"\xC1\xBF", 0}, // overlong
        {"\xE0\x9F\xBF", 0},
        {"\xED\xA0\x80", 0}, // a surrogate
        {"\xF0\x8F\xBF\xBF", 0},
        {"\xF4\x90\x80\x80", 0},
        {"\xF5\x80\x80\x80", 0},
        {"\xE2\x82", 0},
        {"\xE2\x28\xA1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(Utf8SequenceAt(c.text, 0), c.length);
        // Each text holds a single sequence, so it is valid exactly when that sequence covers all
        // of it. A malformed one has length 0 against a text that is not empty.
        EXPECT_EQ(IsValidUtf8(c.text), c.length == std::strlen(c.text));
    }
}

} // namespace
