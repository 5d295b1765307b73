/*
 * Checks the four conversions between RGB and the HLS and HSV colour models. Each call goes
 * through Convert, which presets the outputs, so a test can see a value the conversion did not
 * write. Tables of known results and edge cases are compared by SameTriple; round trips and random
 * colours are compared within tolerances. The random colours are measured against a second set of
 * formulas in double precision, which keeps hue in turns where the library uses degrees.
 */
#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "shaders/QORMoxShading.h"
#include "support/ShadingTesting.h"

using namespace shading_testing;

namespace {

// Written into outputs beforehand, to see which ones a call leaves alone.
constexpr float kUntouched = -7.25f;

// A colour in any of the models: (r, g, b), (h, l, s) or (h, s, v).
struct Triple {
    float a, b, c;
};

::testing::AssertionResult SameTriple(Triple actual, Triple expected)
{
    using testing_support::SameFloat;
    using testing_support::Show;
    // Expected triples may hold NaN, which a plain == would never match, so the comparison goes
    // through SameFloat.
    if (SameFloat(actual.a, expected.a) && SameFloat(actual.b, expected.b) &&
        SameFloat(actual.c, expected.c))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << Show(actual.a) << ", " << Show(actual.b) << ", " << Show(actual.c) << ") vs ("
           << Show(expected.a) << ", " << Show(expected.b) << ", " << Show(expected.c) << ")";
}

// The conversions with their results gathered, outputs preset to kUntouched.
using Conversion = void (*)(float, float, float, float&, float&, float&);

// The input is a copy and the results go to a separate triple, so no output reference aliases an
// input here.
Triple Convert(Conversion convert, Triple in)
{
    Triple out{kUntouched, kUntouched, kUntouched};
    convert(in.a, in.b, in.c, out.a, out.b, out.c);
    return out;
}

struct Case {
    Triple in, expected;
};

// Uses EXPECT, so one failing row does not hide the rows after it; the trace names the row by its
// input.
void ExpectCases(Conversion convert, const Case* begin, const Case* end)
{
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(::testing::Message()
                     << "input (" << c->in.a << ", " << c->in.b << ", " << c->in.c << ")");
        EXPECT_TRUE(SameTriple(Convert(convert, c->in), c->expected));
    }
}

// The row count is deduced from the array, so a table can grow without a count to keep in step.
template <std::size_t N> void ExpectCases(Conversion convert, const Case (&cases)[N])
{
    ExpectCases(convert, cases, cases + N);
}

// Results as (h, l, s).
TEST(RGBtoHLS, KnownColours)
{
    // Third row traced: max 0.75 and min 0.25 give l = 0.5 and s = 0.5 / 1 = 0.5; green is
    // largest, so the hue is (2 + (0.5 - 0.25) / 0.5) * 60 = 150.
    const Case cases[] = {
        {{1.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 1.0f}},
        {{0.0f, 0.0f, 1.0f}, {240.0f, 0.5f, 1.0f}},
        {{0.25f, 0.75f, 0.5f}, {150.0f, 0.5f, 0.5f}},
        {{1.0f, 0.0f, 0.5f}, {330.0f, 0.5f, 1.0f}}, // sixth -0.5, wrapped
        {{0.3f, 0.3f, 0.3f}, {0.0f, 0.3f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{0.75f, 0.5f, 0.25f}, {30.0f, 0.5f, 0.5f}},
        {{0.5f, 0.75f, 1.0f}, {210.0f, 0.75f, 1.0f}}, // l above 0.5: d / ((2 - max) - min)
        {{1.0f, 1.0f, 0.0f}, {60.0f, 0.5f, 1.0f}},    // r = max is tested first
        // Evaluated step by step in single precision: (2 - max) - min rounds
        // differently from 2 - (max + min).
        {{0.3f, 0.95f, 0.2f}, {112.0f, 0.574999988f, 0.882353008f}},
    };
    ExpectCases(RGBtoHLS, cases);
}

// Results as (h, s, v).
TEST(RGBtoHSV, KnownColours)
{
    // In the last row max is 0 while min is -1: saturation and hue are expected to be 0 even
    // though the channels differ, so a zero max must not be divided by.
    const Case cases[] = {
        {{1.0f, 1.0f, 0.0f}, {60.0f, 1.0f, 1.0f}},   {{0.5f, 1.0f, 0.0f}, {90.0f, 1.0f, 1.0f}},
        {{0.3f, 0.3f, 0.3f}, {0.0f, 0.0f, 0.3f}},    {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, 1.0f}, {240.0f, 1.0f, 1.0f}},  {{1.0f, 0.0f, 0.5f}, {330.0f, 1.0f, 1.0f}},
        {{0.25f, 0.5f, 0.5f}, {180.0f, 0.5f, 0.5f}}, // g = max before b = max
        {{-0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.0f}},  // of equal r and g, max is g (+0)
    };
    ExpectCases(RGBtoHSV, cases);
}

TEST(HLStoRGB, KnownColours)
{
    // The row with hue 30: m2 = 0.25 * (1 + 1) = 0.5 and m1 = 2 * 0.25 - 0.5 = 0, so red is 0.5,
    // green is 0.5 * 30 / 60 = 0.25 and blue is 0. At hue 75 red is on the falling side, 120 - 75
    // = 45 degrees from its end, hence the same 0.75000006 as at 45.
    const Case cases[] = {
        {{0.0f, 0.5f, 1.0f}, {1.0f, 0.0f, 0.0f}},
        {{120.0f, 0.5f, 1.0f}, {0.0f, 1.0f, 0.0f}},
        {{240.0f, 0.5f, 1.0f}, {0.0f, 0.0f, 1.0f}},
        {{150.0f, 0.5f, 0.5f}, {0.25f, 0.75f, 0.5f}},
        {{360.0f, 0.5f, 1.0f}, {1.0f, 0.0f, 0.0f}},
        {{-360.0f, 0.5f, 1.0f}, {1.0f, 0.0f, 0.0f}}, // a negative turn becomes 360
        {{30.0f, 0.25f, 1.0f}, {0.5f, 0.25f, 0.0f}},
        // 45 * 0.016666668 rounds to 0.75000006, where 45 / 60 would be 0.75.
        {{45.0f, 0.5f, 1.0f}, {1.0f, 0.75000006f, 0.0f}},
        {{75.0f, 0.5f, 1.0f}, {0.75000006f, 1.0f, 0.0f}},
        {{90.0f, 0.3f, 0.0f}, {0.3f, 0.3f, 0.3f}},  // grey
        {{90.0f, 1.5f, 0.0f}, {1.0f, 1.0f, 1.0f}},  // lightness limited to 1
        {{90.0f, -0.5f, 0.7f}, {0.0f, 0.0f, 0.0f}}, // and to 0
    };
    ExpectCases(HLStoRGB, cases);
}

TEST(HSVtoRGB, KnownColours)
{
    // Both ends of the turn are valid hues: 360 gives the red of 0, and -0 counts as 0.
    const Case cases[] = {
        {{90.0f, 1.0f, 1.0f}, {0.5f, 1.0f, 0.0f}},  {{360.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
        {{0.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},   {{210.0f, 0.5f, 1.0f}, {0.5f, 0.75f, 1.0f}},
        {{300.0f, 1.0f, 0.5f}, {0.5f, 0.0f, 0.5f}}, {{-0.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
    };
    ExpectCases(HSVtoRGB, cases);
}

TEST(HLStoRGB, HueIsTakenModuloOneTurn)
{
    struct Turn {
        float hue, equivalent;
    };
    // Equality is exact, not within a tolerance: whole turns come off these hues without rounding,
    // as in 750 - 2 * 360 = 30 and -690 + 2 * 360 = 30.
    const Turn turns[] = {{-120.0f, 240.0f}, {480.0f, 120.0f}, {-30.0f, 330.0f},
                          {750.0f, 30.0f},   {-690.0f, 30.0f}, {3600.0f, 0.0f}};
    for (const Turn& t : turns) {
        for (float l : {0.2f, 0.5f, 0.8f}) {
            for (float s : {0.3f, 1.0f}) {
                SCOPED_TRACE(::testing::Message() << "hue " << t.hue << " l " << l << " s " << s);
                EXPECT_TRUE(SameTriple(Convert(HLStoRGB, {t.hue, l, s}),
                                       Convert(HLStoRGB, {t.equivalent, l, s})));
            }
        }
    }
}

TEST(HLStoRGB, LightnessIsLimitedToZeroOne)
{
    // The hues run from -300 to 600, so the limit is also checked on hues that have to be wrapped.
    // At lightness 0 both m2 and m1 are 0, which makes black at any hue and saturation.
    for (int i = -8; i <= 16; ++i) {
        const float h = static_cast<float>(i) * 37.5f;
        for (float s : {0.0f, 0.25f, 1.0f, 1.5f}) {
            SCOPED_TRACE(::testing::Message() << "h " << h << " s " << s);
            EXPECT_TRUE(
                SameTriple(Convert(HLStoRGB, {h, 1.5f, s}), Convert(HLStoRGB, {h, 1.0f, s})));
            EXPECT_TRUE(SameTriple(Convert(HLStoRGB, {h, -0.25f, s}), {0.0f, 0.0f, 0.0f}));
        }
    }
}

TEST(HLStoRGB, HueWithoutATurnCountTakesTheFloorValue)
{
    // l 0.25, s 0.5: m2 = 0.375 and m1 = 0.125, the value of every channel.
    const Triple floor{0.125f, 0.125f, 0.125f};
    // 7.8e11 / 360 is about 2.17e9, just past the largest 32-bit int, 2147483647; NaN and the
    // infinities have no turn count at all.
    for (float h : {kNaN, kInf, -kInf, 7.8e11f, -7.8e11f, 1e30f, -1e30f}) {
        SCOPED_TRACE(::testing::Message() << "h " << h);
        EXPECT_TRUE(SameTriple(Convert(HLStoRGB, {h, 0.25f, 0.5f}), floor));
    }
}

TEST(HSVtoRGB, HueOutsideOneTurnWritesNothing)
{
    // Unlike HLStoRGB, this conversion does not wrap the hue. A caller passing a hue below 0,
    // above 360 or NaN with a nonzero saturation keeps whatever its outputs held before.
    for (float h : {-10.0f, 400.0f, -1e-6f, 360.5f, kNaN, kInf, -kInf, 1e20f}) {
        SCOPED_TRACE(::testing::Message() << "h " << h);
        EXPECT_TRUE(
            SameTriple(Convert(HSVtoRGB, {h, 1.0f, 1.0f}), {kUntouched, kUntouched, kUntouched}));
    }
}

TEST(HSVtoRGB, ZeroSaturationIsGreyForEveryHue)
{
    // Saturation has to be tested before the hue range: otherwise -10, 400 and NaN would leave the
    // outputs untouched instead of grey.
    for (float h : {0.0f, 90.0f, 360.0f, -10.0f, 400.0f, kNaN, kInf}) {
        SCOPED_TRACE(::testing::Message() << "h " << h);
        EXPECT_TRUE(SameTriple(Convert(HSVtoRGB, {h, 0.0f, 0.4f}), {0.4f, 0.4f, 0.4f}));
    }
}

TEST(ColorModels, NotANumberFollowsTheComparisonsAsWritten)
{
    struct NaNCase {
        const char* name;
        Conversion convert;
        Triple in, expected;
    };
    // Ordered comparisons with NaN are false, so the operand order in the max and min selection
    // decides these results, and swapping operands can change them. With red NaN, max is 0.5 but
    // min is NaN, which spreads to l, s and the hue. A NaN lightness must also pass through the
    // 0..1 limit rather than become 0 or 1.
    const NaNCase cases[] = {
        // A NaN largest component: no formula's test holds, the hue is NaN.
        {"HLS of NaN green", RGBtoHLS, {0.5f, kNaN, 0.2f}, {kNaN, kNaN, kNaN}},
        {"HSV of NaN green", RGBtoHSV, {0.5f, kNaN, 0.2f}, {kNaN, kNaN, kNaN}},
        // A NaN red is taken as the smaller of r and g.
        {"HLS of NaN red", RGBtoHLS, {kNaN, 0.5f, 0.2f}, {kNaN, kNaN, kNaN}},
        // A NaN blue never wins a comparison: the grey of r and g.
        {"HLS of NaN blue", RGBtoHLS, {0.3f, 0.3f, kNaN}, {0.0f, 0.3f, 0.0f}},
        {"HSV of NaN blue", RGBtoHSV, {0.3f, 0.3f, kNaN}, {0.0f, 0.0f, 0.3f}},
        {"HLS to RGB of NaN lightness", HLStoRGB, {90.0f, kNaN, 0.5f}, {kNaN, kNaN, kNaN}},
        {"HSV to RGB of NaN value", HSVtoRGB, {90.0f, 0.5f, kNaN}, {kNaN, kNaN, kNaN}},
    };
    for (const NaNCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SameTriple(Convert(c.convert, c.in), c.expected));
    }
}

// A grid of colours over 0..1, 17 steps per channel.
template <class Check> void ForEachGridColour(Check check)
{
    // Sixteenths are exact in float. The 17 * 17 * 17 = 4913 colours include black, white, the
    // greys and ties for the largest channel.
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 16; ++j)
            for (int k = 0; k <= 16; ++k)
                check(Triple{static_cast<float>(i) / 16.0f, static_cast<float>(j) / 16.0f,
                             static_cast<float>(k) / 16.0f});
}

// Suits RGB results only: hues 359.9 and 0.1 would count as 359.8 apart, which is why hues go
// through ExpectHueNear.
void ExpectNear(Triple actual, Triple expected, float tolerance)
{
    EXPECT_NEAR(actual.a, expected.a, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.c, expected.c, tolerance);
}

TEST(ColorModels, RoundTripsThroughHLSAndHSV)
{
    // The trip through HSV also shows that RGBtoHSV returns a hue HSVtoRGB accepts; a hue outside
    // 0..360 on a colour with saturation would leave kUntouched in the result.
    ForEachGridColour([](Triple rgb) {
        SCOPED_TRACE(::testing::Message()
                     << "rgb (" << rgb.a << ", " << rgb.b << ", " << rgb.c << ")");
        ExpectNear(Convert(HLStoRGB, Convert(RGBtoHLS, rgb)), rgb, 1e-6f);
        ExpectNear(Convert(HSVtoRGB, Convert(RGBtoHSV, rgb)), rgb, 1e-6f);
    });
}

// The classic formulas in double precision, hue as a fraction of a turn,
// written independently of the library's.
namespace classic {

// Components stand in the same order as in Triple, but a hue here is 0..1 of a turn, not degrees.
struct D3 {
    double a, b, c;
};

D3 RgbToHls(double r, double g, double b)
{
    const double maxc = std::max(r, std::max(g, b));
    const double minc = std::min(r, std::min(g, b));
    const double l = (minc + maxc) / 2.0;
    // Returning here keeps the divisions below from a zero divisor: maxc - minc for any grey, maxc
    // + minc for black and 2 - maxc - minc for white.
    if (minc == maxc) return {0.0, l, 0.0};
    const double s = l <= 0.5 ? (maxc - minc) / (maxc + minc) : (maxc - minc) / (2.0 - maxc - minc);
    const double rc = (maxc - r) / (maxc - minc);
    const double gc = (maxc - g) / (maxc - minc);
    const double bc = (maxc - b) / (maxc - minc);
    double h;
    // Exact equality is sound because maxc is a copy of one of the three inputs. On a tie red goes
    // before green and green before blue.
    if (r == maxc)
        h = bc - gc;
    else if (g == maxc)
        h = 2.0 + rc - bc;
    else
        h = 4.0 + gc - rc;
    // Subtracting the floor wraps a negative hue: (1, 0, 0.5) has h = 0.5 - 1 = -0.5, and -1/12 +
    // 1 = 11/12 of a turn, or 330 degrees.
    h = h / 6.0 - std::floor(h / 6.0);
    return {h, l, s};
}

D3 RgbToHsv(double r, double g, double b)
{
    const double maxc = std::max(r, std::max(g, b));
    const double minc = std::min(r, std::min(g, b));
    // Past this line maxc exceeds minc, so for channels of 0 or more the division by maxc below
    // cannot be by zero.
    if (minc == maxc) return {0.0, 0.0, maxc};
    const D3 hls = RgbToHls(r, g, b);
    return {hls.a, (maxc - minc) / maxc, maxc};
}

// One channel's value along the hue circle: it rises from m1 to m2 over the first sixth, holds m2
// up to a half, falls back by two thirds and then stays at m1. The tests rely on their order and
// on the hue being wrapped first, as HlsToRgb passes hues from -1/3 to 4/3. With m1 = 0.25, m2 =
// 0.75 and hue 1/12 the result is 0.25 + 0.5 * 0.5 = 0.5.
double Channel(double m1, double m2, double hue)
{
    hue = hue - std::floor(hue);
    if (hue < 1.0 / 6.0) return m1 + (m2 - m1) * hue * 6.0;
    if (hue < 0.5) return m2;
    if (hue < 2.0 / 3.0) return m1 + (m2 - m1) * (2.0 / 3.0 - hue) * 6.0;
    return m1;
}

D3 HlsToRgb(double h, double l, double s)
{
    if (s == 0.0) return {l, l, l};
    // m2 is the largest channel and m1 the smallest; m1 follows from l being their mean.
    const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double m1 = 2.0 * l - m2;
    return {Channel(m1, m2, h + 1.0 / 3.0), Channel(m1, m2, h), Channel(m1, m2, h - 1.0 / 3.0)};
}

D3 HsvToRgb(double h, double s, double v)
{
    if (s == 0.0) return {v, v, v};
    // Needs h of at least 0, since the cast truncates toward zero. Hue 7/12 gives i = 3 and f =
    // 0.5; with s = 0.5 and v = 1, p = 0.5 and q = 0.75, so the colour is (0.5, 0.75, 1). A full
    // turn gives i = 6 and f = 0, which i % 6 brings back to case 0.
    const int i = static_cast<int>(h * 6.0);
    const double f = h * 6.0 - i;
    const double p = v * (1.0 - s), q = v * (1.0 - s * f), t = v * (1.0 - s * (1.0 - f));
    switch (i % 6) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

} // namespace classic

// Hue differences are taken around the circle, in degrees.
void ExpectHueNear(float degrees, double turns, double tolerance)
{
    // Both hues must lie within one turn for 360 - diff to be a distance. Hues 359.9998 and 0.0001
    // differ by 359.9997, which becomes 0.0003.
    double diff = std::fabs(static_cast<double>(degrees) - turns * 360.0);
    diff = std::min(diff, 360.0 - diff);
    EXPECT_LE(diff, tolerance) << "hue " << degrees << " vs " << turns * 360.0;
}

void ExpectNear(Triple actual, classic::D3 expected, double tolerance)
{
    EXPECT_NEAR(actual.a, expected.a, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.c, expected.c, tolerance);
}

TEST(ColorModels, AgreeWithTheClassicFormulas)
{
    // The fixed seed repeats the same colours on each run with a given standard library; the
    // distribution's algorithm is left to the implementation, so another library may draw others.
    std::mt19937 random(20261222);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int n = 0; n < 20000; ++n) {
        const Triple c{unit(random), unit(random), unit(random)};
        SCOPED_TRACE(::testing::Message() << "(" << c.a << ", " << c.b << ", " << c.c << ")");
        // Widening float to double is exact, so both sides start from the same colour.
        const double r = static_cast<double>(c.a), g = static_cast<double>(c.b),
                     b = static_cast<double>(c.c);

        // Hue has the widest tolerance because it is in degrees: an error in the sixth is
        // multiplied by 60, and for near-greys the sixth itself comes from dividing by a small max
        // - min.
        const Triple hls = Convert(RGBtoHLS, c);
        const classic::D3 hlsExpected = classic::RgbToHls(r, g, b);
        ExpectHueNear(hls.a, hlsExpected.a, 1e-3);
        EXPECT_NEAR(hls.b, hlsExpected.b, 1e-6);
        EXPECT_NEAR(hls.c, hlsExpected.c, 1e-5);

        const Triple hsv = Convert(RGBtoHSV, c);
        const classic::D3 hsvExpected = classic::RgbToHsv(r, g, b);
        ExpectHueNear(hsv.a, hsvExpected.a, 1e-3);
        EXPECT_NEAR(hsv.b, hsvExpected.b, 1e-6);
        EXPECT_NEAR(hsv.c, hsvExpected.c, 1e-6);

        // The same three numbers read as a hue in turns and two fractions.
        const float hue = c.a * 360.0f;
        // The expected value starts from the rounded float hue, not from c.a, so the rounding of
        // c.a * 360 is not counted as an error. The hue stays within 0..360, as HSVtoRGB requires.
        ExpectNear(Convert(HLStoRGB, {hue, c.b, c.c}),
                   classic::HlsToRgb(static_cast<double>(hue) / 360.0, g, b), 1e-5);
        ExpectNear(Convert(HSVtoRGB, {hue, c.b, c.c}),
                   classic::HsvToRgb(static_cast<double>(hue) / 360.0, g, b), 1e-5);
    }
}

} // namespace
