// Shading primitives: edge rules, exact formulas and defined results outside
// the 32-bit range.
#include <cfloat>
#include <climits>
#include <cmath>

#include <gtest/gtest.h>

#include "shaders/QORMoxShading.h"
#include "support/ShadingTesting.h"

using namespace shading_testing;

namespace {

// One Clamp call: a is the value, b the lower bound and c the upper bound. The text names the row
// when a check fails.
struct Case3 {
    const char* what;
    float a, b, c;
    float expected;
};

// The order of the tests shows only with reversed bounds. For 0.5 with lo 1 and hi 0, the value is
// below lo and 1 is returned without a look at hi; 2.0 passes the first test and is then cut to 0.
// Comparisons with NaN are false, so a NaN bound has no effect and a NaN value passes both tests.
TEST(Clamp, LowerBoundTestedFirst)
{
    const Case3 cases[] = {
        {"inside", 0.25f, 0.0f, 1.0f, 0.25f},
        {"below", -2.0f, 0.0f, 1.0f, 0.0f},
        {"above", 3.0f, 0.0f, 1.0f, 1.0f},
        {"reversed, between", 0.5f, 1.0f, 0.0f, 1.0f},
        {"reversed, above lo", 2.0f, 1.0f, 0.0f, 0.0f},
        {"NaN passes", kNaN, 0.0f, 1.0f, kNaN},
        {"NaN lo ignored", 0.5f, kNaN, 0.25f, 0.25f},
        {"NaN hi ignored", 0.5f, 0.75f, kNaN, 0.75f},
        {"at lo", 0.0f, 0.0f, 1.0f, 0.0f},
        {"at hi", 1.0f, 0.0f, 1.0f, 1.0f},
    };
    for (const Case3& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_SAME_FLOAT(c.expected, Clamp(c.a, c.b, c.c));
    }
}

// Truncation towards zero must be lowered by one for negative fractions, so -1e-7 gives -1, but
// not for whole values such as -2.0. 8388607.5 is the largest float with a fraction, and
// 2147483520 is the largest float below 2^31.
TEST(Floor, LargestIntegerNotAbove)
{
    const struct {
        float x;
        int expected;
    } cases[] = {
        {2.7f, 2},
        {-2.0f, -2},
        {-2.5f, -3},
        {-0.0f, 0},
        {0.0f, 0},
        {-1e-7f, -1},
        {3.0f, 3},
        {-3.0f, -3},
        {8388607.5f, 8388607},
        {-8388607.5f, -8388608},
        {2147483520.0f, 2147483520},
        {-2147483648.0f, INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Floor(c.x), c.expected);
    }
}

// Converting an out-of-range float or a NaN to int is undefined in C++, so these inputs have to be
// caught before the cast. 2147483648 and -2147483904 are the first floats outside the range on
// each side.
TEST(Floor, SaturatesOutsideTheIntegerRangeAndMapsNaNToZero)
{
    EXPECT_EQ(Floor(2147483648.0f), INT_MAX);
    EXPECT_EQ(Floor(1e30f), INT_MAX);
    EXPECT_EQ(Floor(kInf), INT_MAX);
    EXPECT_EQ(Floor(-2147483904.0f), INT_MIN);
    EXPECT_EQ(Floor(-kInf), INT_MIN);
    EXPECT_EQ(Floor(kNaN), 0);
}

TEST(Mod, TruncatedQuotientCorrectedBySign)
{
    const struct {
        float a, b, expected;
    } cases[] = {
        {-0.5f, 1.0f, 0.5f},   {-1.0f, 1.0f, 0.0f},   {7.0f, 3.0f, 1.0f}, {5.0f, -3.0f, 2.0f},
        {-5.0f, -3.0f, -5.0f}, {-0.25f, 1.0f, 0.75f}, {2.5f, 1.0f, 0.5f}, {3.0f, 0.0f, 0.0f},
        {kNaN, 0.0f, 0.0f},    {kInf, -0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Mod(" << c.a << ", " << c.b << ")");
        EXPECT_SAME_FLOAT(c.expected, Mod(c.a, c.b));
    }
}

TEST(Mod, QuotientBeyondTheIntegerRangeSaturates)
{
    // q saturates to INT_MAX / INT_MIN; the rest of the formula runs as written.
    const float big = 1e20f;
    // INT_MAX becomes 2147483648 when converted to float, which is why that number stands here.
    EXPECT_SAME_FLOAT(big - (2147483648.0f * 1.0f), Mod(big, 1.0f));
    EXPECT_SAME_FLOAT((-big - (-2147483648.0f * 1.0f)) + 1.0f, Mod(-big, 1.0f));
    // A NaN quotient counts as 0.
    EXPECT_TRUE(std::isnan(Mod(kInf, kInf)));
    EXPECT_TRUE(std::isnan(Mod(kNaN, 2.0f)));
}

// The edge comes first and the test is x >= edge, which is false when either side is NaN.
TEST(Step, EqualityGivesOneAndNaNGivesZero)
{
    EXPECT_SAME_FLOAT(1.0f, Step(1.0f, 1.0f));
    EXPECT_SAME_FLOAT(0.0f, Step(1.0f, 0.5f));
    EXPECT_SAME_FLOAT(0.0f, Step(1.0f, kNaN));
    EXPECT_SAME_FLOAT(0.0f, Step(kNaN, 1.0f));
}

// The weight 2 extrapolates from 0 and 1 to 2, so callers that need a bounded result must limit
// the weight themselves.
TEST(Lerp, WeightFirstAndUnclamped)
{
    EXPECT_SAME_FLOAT(2.5f, Lerp(0.25f, 2.0f, 4.0f));
    EXPECT_SAME_FLOAT(2.0f, Lerp(2.0f, 0.0f, 1.0f));
    const float t = 0.3f, a = 0.1f, b = 0.7f;
    EXPECT_SAME_FLOAT(((b - a) * t) + a, Lerp(t, a, b));
}

// The weight comes last here, but first in Lerp; swapping the two argument orders still compiles.
TEST(MixFloat, EndsExactAndInteriorByItsOwnFormula)
{
    EXPECT_SAME_FLOAT(kInf, MixFloat(kInf, 2.0f, -3.0f));
    EXPECT_SAME_FLOAT(-kInf, MixFloat(1.0f, -kInf, 7.0f));
    EXPECT_SAME_FLOAT(1.0f, MixFloat(1.0f, 2.0f, 0.0f));
    EXPECT_SAME_FLOAT(2.0f, MixFloat(1.0f, 2.0f, 1.0f));
    EXPECT_TRUE(std::isnan(MixFloat(1.0f, 2.0f, kNaN)));
    // Lerp and MixFloat are different formulas; both are kept as written.
    const float a = 0.1f, b = 0.7f;
    // The two formulas can round differently inside the interval, so the sweep compares many
    // interior weights with the exact expression.
    for (float t = 0.01f; t < 1.0f; t += 0.0137f) {
        SCOPED_TRACE(t);
        EXPECT_SAME_FLOAT(((1.0f - t) * a) + (b * t), MixFloat(a, b, t));
    }
}

TEST(MixRGB, WeightMovesFromFirstToSecondColour)
{
    const Text3DRGB c0{0.2f, 0.4f, kNaN}, c1{0.6f, 0.0f, 1.0f};
    // The NaN in c0.b shows that a weight at or above 1 returns the second colour outright: any
    // arithmetic with c0 would make hi.b NaN. Weight 1.5 does not extrapolate.
    const Text3DRGB lo = MixRGB(c0, c1, 0.0f), hi = MixRGB(c0, c1, 1.5f);
    EXPECT_SAME_FLOAT(c0.r, lo.r);
    EXPECT_TRUE(std::isnan(lo.b));
    EXPECT_SAME_FLOAT(c1.r, hi.r);
    EXPECT_SAME_FLOAT(c1.g, hi.g);
    EXPECT_SAME_FLOAT(c1.b, hi.b);
    const Text3DRGB mid = MixRGB({0.0f, 1.0f, 0.5f}, {1.0f, 0.0f, 0.5f}, 0.5f);
    EXPECT_SAME_FLOAT(0.5f, mid.r);
    EXPECT_SAME_FLOAT(0.5f, mid.g);
    EXPECT_SAME_FLOAT(0.5f, mid.b);
    const float t = 0.3f;
    const Text3DRGB m = MixRGB(c0, c1, t);
    EXPECT_SAME_FLOAT(((1.0f - t) * c0.r) + (c1.r * t), m.r);
    EXPECT_SAME_FLOAT(((1.0f - t) * c0.g) + (c1.g * t), m.g);
}

// The lower edge is tested first. With reversed edges 2 and 1, the value 1.5 lies below the first
// edge and gives 0, where the bare formula would give 0.5. For edges 0 and 2 at 0.5, t is 0.25 and
// 2.5 * 0.0625 = 5/32.
TEST(Smoothstep, HermiteBetweenEdgesAndHardStepForEqualEdges)
{
    const struct {
        float e0, e1, x, expected;
    } cases[] = {
        {1.0f, 1.0f, 1.0f, 1.0f},         {1.0f, 1.0f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.5f, 0.5f},
        {0.0f, 2.0f, 0.5f, 5.0f / 32.0f}, {2.0f, 1.0f, 1.5f, 0.0f}, {2.0f, 1.0f, 2.0f, 1.0f},
        {0.0f, 1.0f, kNaN, kNaN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.e0 << " " << c.e1 << " " << c.x);
        EXPECT_SAME_FLOAT(c.expected, Smoothstep1(c.e0, c.e1, c.x));
    }
    // Smoothstep2 is the bare polynomial with no limit on its input: at 2 it gives (3 - 4) * 4 =
    // -4.
    EXPECT_SAME_FLOAT(-4.0f, Smoothstep2(2.0f));
    EXPECT_SAME_FLOAT(5.0f, Smoothstep2(-1.0f));
    const float t = 0.3f;
    EXPECT_SAME_FLOAT((3.0f - (t + t)) * (t * t), Smoothstep2(t));
}

// A pulse is the rising step minus the falling step. With the pairs exchanged, 1.5 has passed the
// second pair but not the first, so the result is 0 - 1 = -1. The train first reduces x by its
// period: 3.5 becomes 0.5 for period 1, and a zero period reduces every x to 0.
TEST(Smoothpulse, RisesHoldsAndFalls)
{
    EXPECT_SAME_FLOAT(1.0f, Smoothpulse(0, 1, 2, 3, 1.5f));
    EXPECT_SAME_FLOAT(0.0f, Smoothpulse(0, 1, 2, 3, 3.0f));
    EXPECT_SAME_FLOAT(-1.0f, Smoothpulse(2, 3, 0, 1, 1.5f));
    EXPECT_SAME_FLOAT(1.0f, SmoothpulseTrain(0, 0.25f, 0.5f, 0.75f, 1, 3.5f));
    EXPECT_SAME_FLOAT(Smoothpulse(0, 0.25f, 0.5f, 0.75f, 0),
                      SmoothpulseTrain(0, 0.25f, 0.5f, 0.75f, 0, 3.5f));
}

// The ratio w / s picks the first argument up to 0.2 and the second at 1, with a smooth step
// between. Size 0 gives 1, which is neither of them, and a negative size makes a negative ratio
// and so the first.
TEST(Fadeout, FadesTowardsTheValueAsTheRatioGrows)
{
    const struct {
        const char* what;
        float v, f, w, s, expected;
    } cases[] = {
        {"size 0", 0.3f, 0.7f, 1, 0, 1.0f},       {"size -0", 0.3f, 0.7f, 1, -0.0f, 1.0f},
        {"ratio 0.1", 0.3f, 0.7f, 1, 10, 0.3f},   {"ratio exactly 0.2", 0.3f, 0.7f, 1, 5, 0.3f},
        {"ratio 1", 0.3f, 0.7f, 1, 1, 0.7f},      {"negative size", 0.3f, 0.7f, 1, -2, 0.3f},
        {"NaN width", 0.3f, 0.7f, kNaN, 1, kNaN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_SAME_FLOAT(c.expected, Fadeout(c.v, c.f, c.w, c.s));
    }
    const float mid = Fadeout(1, 0, 1, 4.9f);
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 1.0f);
    // The step's span is the float difference 0.6f - 0.2f = 0.40000004.
    const float span = 0.6f - 0.2f;
    // This span is one float step above 0.4f, so writing 0.4f in its place could change the last
    // bit of the blend.
    EXPECT_EQ(testing_support::Bits(span), testing_support::Bits(0.40000004f));
    const float r = 1.0f / 3.0f, t = (r - 0.2f) / span, w = (3.0f - (t + t)) * (t * t);
    EXPECT_SAME_FLOAT(((1.0f - w) * 0.9f) + (0.1f * w), Fadeout(0.9f, 0.1f, 1, 3));
}

// Float addition is not associative, so the order of the sum is part of the expected result.
TEST(Length, SquareRootOfSumInOrder)
{
    EXPECT_SAME_FLOAT(5.0f, Length(3, 4, 0));
    const float x = 0.1f, y = 0.2f, z = 0.3f;
    EXPECT_SAME_FLOAT(std::sqrt(((x * x) + (y * y)) + (z * z)), Length(x, y, z));
}

TEST(Normalize, DividesByTheLengthAndLeavesZeroAlone)
{
    float x = 3, y = 4;
    Normalize2(&x, &y);
    EXPECT_SAME_FLOAT(3.0f / 5.0f, x);
    EXPECT_SAME_FLOAT(4.0f / 5.0f, y);
    float a = 0, b = 0, c = 0;
    Normalize3(&a, &b, &c);
    EXPECT_SAME_FLOAT(0.0f, a);
    EXPECT_SAME_FLOAT(0.0f, c);
    // A vector whose squared length underflows is left unchanged.
    float u = 1e-30f, v = -1e-30f, w = 0;
    Normalize3(&u, &v, &w);
    EXPECT_SAME_FLOAT(1e-30f, u);
    EXPECT_SAME_FLOAT(-1e-30f, v);
    float p = 1, q = 2, r = 2;
    Normalize3(&p, &q, &r);
    EXPECT_SAME_FLOAT(1.0f / 3.0f, p);
    EXPECT_SAME_FLOAT(2.0f / 3.0f, q);
}

} // namespace
