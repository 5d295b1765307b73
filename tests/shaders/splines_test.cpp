/*
 * Checks a cubic spline over float knots, then its byte and colour forms against the float form.
 * With n knots there are n - 3 spans, and a parameter from 0 to 1 runs from the second knot to the
 * last but one. A negative parameter runs each span backwards, and -1 and below give the last
 * knot. Many float cases go through a padded knot array whose NaN ends expose a read out of
 * bounds; the other forms are called directly on plain arrays.
 */
#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "shaders/QORMoxShading.h"
#include "support/ShadingTesting.h"

using namespace shading_testing;

namespace {

// Knots with a NaN on each side of the array: a read outside it would turn
// the result into NaN, since every knot read contributes to the cubic.
class GuardedKnots {
public:
    // The storage is filled with NaN at two places more than the knots need, and the copy starts
    // at index 1, so one NaN is left at each end.
    explicit GuardedKnots(std::vector<float> knots) : storage_(knots.size() + 2, kNaN)
    {
        std::copy(knots.begin(), knots.end(), storage_.begin() + 1);
    }
    // Points past the leading guard, into storage this object owns, so it must not be used after
    // the object is gone.
    float* data() { return storage_.data() + 1; }
    int size() const { return static_cast<int>(storage_.size()) - 2; }
    float At(float x) { return SplineFloat(x, size(), data()); }

private:
    std::vector<float> storage_;
};

// A null pointer proves that no knot is read. INT_MIN is in the list because nknots - 3 would
// overflow there, so the count has to be compared before anything is subtracted from it.
TEST(SplineFloat, FewerThanFourKnotsGiveZeroAndReadNothing)
{
    for (int n : {3, 2, 1, 0, -1, INT_MIN}) {
        SCOPED_TRACE(::testing::Message() << "nknots " << n);
        EXPECT_SAME_FLOAT(0.0f, SplineFloat(0.5f, n, nullptr));
        const Text3DRGB c = SplineRGB(0.5f, n, nullptr);
        EXPECT_SAME_COLOR((Text3DRGB{0.0f, 0.0f, 0.0f}), c);
        EXPECT_SAME_FLOAT(0.0f, SplineUInt(0.5f, n, nullptr));
    }
}

// The knots 1, 2, 4, 8, 16 tell the two ends apart: 1 gives the last but one, 8, and -1 gives the
// last, 16. The knots 5 to 8 show that the 0 for a NaN parameter is a fixed result and not a knot.
TEST(SplineFloat, KnownValues)
{
    struct Case {
        std::vector<float> knots;
        float x, expected;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, 0.25f, 1.25f},
        {{0, 1, 2, 3}, -0.25f, 1.75f}, // the span run backwards
        {{0, 1, 2, 3}, 0.0f, 1.0f},
        {{0, 1, 2, 3}, -0.0f, 1.0f}, // -0 runs forwards
        {{0, 1, 2, 3}, 1.0f, 2.0f},
        {{0, 1, 2, 3}, 5.0f, 2.0f}, // the parameter is limited to 1
        {{0, 1, 2, 3}, kInf, 2.0f},
        {{0, 1, 2, 3}, -1.0f, 3.0f},
        {{0, 0, 1, 0, 0}, 0.5f, 1.0f}, // span 1 at t = 0
        {{0, 0, 1, 0, 0}, 0.0f, 0.0f},
        {{0, 0, 1, 0, 0}, 1.0f, 0.0f},
        {{0, 0, 1, 0, 0}, 0.25f, 0.5625f}, // t = 0.5 of span 0: 9/16
        {{1, 2, 4, 8, 16}, 1.0f, 8.0f},    // p3
        {{1, 2, 4, 8, 16}, -1.0f, 16.0f},  // p4
        {{1, 2, 4, 8, 16}, -kInf, 16.0f},
        {{0, 0, 0, 0}, kNaN, 0.0f}, // a NaN parameter selects no span
        {{5, 6, 7, 8}, kNaN, 0.0f},
        // The constant term adds 0 * k0 = +0 to k1 = -0: the result is +0, not k1.
        {{1, -0.0f, -1, -1}, 0.0f, 0.0f},
        {{-1, -0.0f, -3, 1}, 0.0f, 0.0f}, // and so does 0 * k3 = +0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x << " nknots " << c.knots.size());
        GuardedKnots knots(c.knots);
        EXPECT_SAME_FLOAT(c.expected, knots.At(c.x));
    }
}

// The result jumps at -1. Exactly there it is the last knot, 16, but one float above, the last
// span is run backwards almost to its start, which is the knot 4.
TEST(SplineFloat, JustAboveMinusOneRunsTheLastSpanBackwards)
{
    GuardedKnots knots({1, 2, 4, 8, 16});
    const float x = std::nextafter(-1.0f, 0.0f);
    EXPECT_NEAR(knots.At(x), 4.0f, 1e-4f);
}

// A zero coefficient times an infinite knot is NaN, so skipping such terms as a shortcut would
// change the result.
TEST(SplineFloat, EveryTermIsEvaluatedSoNonFiniteKnotsGiveNaN)
{
    // At t = 0 the result would be k1 if the zero-coefficient terms were dropped.
    struct Case {
        std::vector<float> knots;
        float x;
    };
    const Case cases[] = {
        {{kInf, 1, 2, 3}, 0.0f},
        {{0, 1, 2, kInf}, 0.0f},
        {{0, 1, -kInf, 3}, 0.0f},
        {{0, 1, 2, kNaN}, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x);
        GuardedKnots knots(c.knots);
        EXPECT_TRUE(std::isnan(knots.At(c.x)));
    }
}

// All knots are finite, so a NaN here can only come from a guard. The counts 4 to 9 give 1 to 6
// spans, and the parameters run past both limits.
TEST(SplineFloat, ReadsNoKnotOutsideTheArray)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    for (int n = 4; n <= 9; ++n) {
        std::vector<float> values(static_cast<std::size_t>(n));
        for (float& v : values)
            v = value(random);
        GuardedKnots knots(values);
        for (int i = -2100; i <= 2100; ++i) {
            const float x = static_cast<float>(i) / 1000.0f;
            SCOPED_TRACE(::testing::Message() << "nknots " << n << " x " << x);
            EXPECT_FALSE(std::isnan(knots.At(x)));
        }
        // At the ends a span index one too high reads the trailing guard: with four knots, span 1
        // would need knot 4.
        for (float x : {1.0f, -1.0f, std::nextafter(1.0f, 0.0f), std::nextafter(-1.0f, 0.0f)}) {
            SCOPED_TRACE(::testing::Message() << "nknots " << n << " x " << x);
            EXPECT_FALSE(std::isnan(knots.At(x)));
        }
    }
}

// Seven knots make four spans, so x takes the values 0, 0.25, 0.5, 0.75 and 1. These are exact in
// binary, which allows an exact comparison with knots 1 to 5.
TEST(SplineFloat, PassesThroughTheInnerKnots)
{
    GuardedKnots knots({3, -1, 4, 1, -5, 9, 2});
    const int spans = knots.size() - 3;
    for (int j = 0; j <= spans; ++j) {
        SCOPED_TRACE(::testing::Message() << "knot " << j + 1);
        const float x = static_cast<float>(j) / static_cast<float>(spans);
        EXPECT_SAME_FLOAT(knots.data()[j + 1], knots.At(x));
    }
}

// Both ends are left out because the rule fails there: -1 gives the fourth knot, while 1 - 1 = 0
// gives the second. The two sides round differently, hence the tolerance.
TEST(SplineFloat, WithOneSpanMinusXEqualsOneMinusX)
{
    GuardedKnots knots({0.3f, -1.2f, 2.5f, 0.7f});
    for (int i = 1; i < 100; ++i) {
        const float x = static_cast<float>(i) / 100.0f;
        SCOPED_TRACE(::testing::Message() << "x " << x);
        EXPECT_NEAR(knots.At(-x), knots.At(1.0f - x), 1e-5f);
    }
}

TEST(SplineUInt, ByteKnotsAreSplinedAsFloatsOfTheSameValue)
{
    unsigned char ramp[] = {0, 0, 255, 255};
    EXPECT_SAME_FLOAT(127.5f, SplineUInt(0.5f, 4, ramp));

    unsigned char bump[] = {255, 0, 0, 0};
    // The first knot has a negative weight of about -0.0735 here, and 255 times that is about
    // -18.7. The result is not limited to the byte range.
    const float dip = SplineUInt(0.3f, 4, bump);
    EXPECT_LT(dip, -18.0f);
    EXPECT_GT(dip, -20.0f);

    unsigned char bytes[] = {12, 200, 37, 90, 255, 0, 128};
    float floats[] = {12, 200, 37, 90, 255, 0, 128};
    for (int i = -120; i <= 120; ++i) {
        const float x = static_cast<float>(i) / 100.0f;
        SCOPED_TRACE(::testing::Message() << "x " << x);
        EXPECT_SAME_FLOAT(SplineFloat(x, 7, floats), SplineUInt(x, 7, bytes));
    }
    EXPECT_SAME_FLOAT(0.0f, SplineUInt(kNaN, 7, bytes));
}

TEST(SplineRGB, EachChannelIsSplinedWithTheSameSpan)
{
    // The knots differ from the constant colour (0.2, 0.6, 0.4) in green only.
    Text3DRGB knots[] = {{0.2f, 0.9f, 0.4f},
                         {0.2f, 0.1f, 0.4f},
                         {0.2f, 0.7f, 0.4f},
                         {0.2f, 0.3f, 0.4f},
                         {0.2f, 0.5f, 0.4f}};
    // Red and blue are compared with a spline of a constant colour and not with 0.2 and 0.4,
    // because rounding in the cubic need not return the constant exactly.
    Text3DRGB constant[] = {{0.2f, 0.6f, 0.4f},
                            {0.2f, 0.6f, 0.4f},
                            {0.2f, 0.6f, 0.4f},
                            {0.2f, 0.6f, 0.4f},
                            {0.2f, 0.6f, 0.4f}};
    float green[] = {0.9f, 0.1f, 0.7f, 0.3f, 0.5f};
    // The sweep goes past both -1 and 1, so the limits and the backward spans are compared for the
    // channels too.
    for (int i = -110; i <= 110; ++i) {
        const float x = static_cast<float>(i) / 100.0f;
        SCOPED_TRACE(::testing::Message() << "x " << x);
        const Text3DRGB c = SplineRGB(x, 5, knots);
        const Text3DRGB flat = SplineRGB(x, 5, constant);
        EXPECT_SAME_FLOAT(flat.r, c.r);
        EXPECT_SAME_FLOAT(SplineFloat(x, 5, green), c.g);
        EXPECT_SAME_FLOAT(flat.b, c.b);
    }
    const Text3DRGB none = SplineRGB(kNaN, 5, knots);
    EXPECT_SAME_COLOR((Text3DRGB{0.0f, 0.0f, 0.0f}), none);
}

} // namespace
