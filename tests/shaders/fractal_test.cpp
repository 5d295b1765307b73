// Fbm and Turbulence: the one-octave closed forms, a multi-octave sum written
// out from GNoise values, fractional counts, the octave cap and the clamps.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

#include "shaders/QORMoxShading.h"
#include "support/ShadingTesting.h"

using namespace shading_testing;

namespace {

// Turbulence's rescaling, as documented: 4.1 at two octaves, 1/6 less per octave.
float TurbulenceScale(float octaves) { return 4.1f - ((octaves - 2.0f) * 0.16666667f); }

float FbmResult(float s, float t) { return Clamp(((s + s) / std::sqrt(t)) + 0.5f, 0.0f, 1.0f); }

float TurbulenceResult(float s, float t, float octaves, float gain)
{
    return Clamp(((TurbulenceScale(octaves) * s) / std::sqrt(t)) + (-0.2f - (gain * 0.2f)), 0.0f,
                 1.0f);
}

struct Point {
    int dimension;
    float x, y, z;
};

TEST(FractalSum, OneOctaveClosedForms)
{
    // One octave: s = n and t = gain, so Fbm = 2n / sqrt(g) + 0.5 and
    // Turbulence = (4.1 + 0.16666667) |n| / sqrt(g) - 0.2 - 0.2 g.
    struct Case {
        Point p;
        float gain;
    } const cases[] = {
        {{1, 0.3f, 0.0f, 0.0f}, 1.0f},    {{1, -0.5f, 9.0f, 9.0f}, 2.0f},
        {{2, 0.3f, 0.7f, 0.0f}, 0.16f},   {{2, -1.25f, 3.4f, 0.0f}, 0.25f},
        {{3, 0.3f, 0.7f, 1.1f}, 0.3f},    {{3, 5.6f, -2.3f, 0.45f}, 1.5f},
        {{3, -0.2f, -0.9f, -7.3f}, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "dimension " << c.p.dimension << " at (" << c.p.x
                                          << ", " << c.p.y << ", " << c.p.z << ")");
        const float n = GNoise(c.p.dimension, c.p.x, c.p.y, c.p.z);
        ASSERT_NE(n, 0.0f);
        const float fbm = Fbm(c.p.dimension, c.p.x, c.p.y, c.p.z, 1.0f, 2.0f, c.gain);
        const float turbulence = Turbulence(c.p.dimension, c.p.x, c.p.y, c.p.z, 1.0f, 2.0f, c.gain);
        EXPECT_SAME_FLOAT(FbmResult(n, c.gain), fbm);
        EXPECT_SAME_FLOAT(TurbulenceResult(std::fabs(n), c.gain, 1.0f, c.gain), turbulence);
        // Unclamped, so the formula itself is checked.
        EXPECT_GT(fbm, 0.0f);
        EXPECT_LT(fbm, 1.0f);
        EXPECT_GT(turbulence, 0.0f);
        EXPECT_LT(turbulence, 1.0f);
    }
}

// Three octaves written out: coordinates and amplitude carried by repeated
// multiplication; the total starts at the second octave's amplitude and ends
// one beyond the last octave summed.
struct ThreeOctaves {
    float fbmSum, turbulenceSum, total;
};

ThreeOctaves SumThreeOctaves(Point p, float lacunarity, float gain)
{
    const float x1 = p.x * lacunarity, y1 = p.y * lacunarity, z1 = p.z * lacunarity;
    const float x2 = x1 * lacunarity, y2 = y1 * lacunarity, z2 = z1 * lacunarity;
    const float n0 = GNoise(p.dimension, p.x, p.y, p.z);
    const float n1 = GNoise(p.dimension, x1, y1, z1);
    const float n2 = GNoise(p.dimension, x2, y2, z2);
    const float a1 = gain, a2 = a1 * gain, a3 = a2 * gain;
    return {(n0 + (n1 * a1)) + (n2 * a2),
            (std::fabs(n0) + (std::fabs(n1) * a1)) + (std::fabs(n2) * a2), (a1 + a2) + a3};
}

TEST(FractalSum, ThreeOctavesMatchTheWrittenOutSum)
{
    struct Case {
        Point p;
        float lacunarity, gain;
    } const cases[] = {
        {{3, 0.3f, 0.7f, 1.1f}, 1.9f, 0.6f},
        {{3, -4.2f, 0.35f, 2.6f}, 2.17f, 0.45f},
        {{2, 0.61f, -0.17f, 0.0f}, 3.1f, 0.5f},
        {{1, 0.77f, 0.0f, 0.0f}, 1.3f, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "dimension " << c.p.dimension << " lacunarity "
                                          << c.lacunarity << " gain " << c.gain);
        const ThreeOctaves o = SumThreeOctaves(c.p, c.lacunarity, c.gain);
        // 2.5 and 3 run the same three octaves; Turbulence's scale still uses
        // the count as given.
        for (const float octaves : {2.5f, 3.0f}) {
            SCOPED_TRACE(::testing::Message() << "octaves " << octaves);
            EXPECT_SAME_FLOAT(FbmResult(o.fbmSum, o.total), Fbm(c.p.dimension, c.p.x, c.p.y, c.p.z,
                                                                octaves, c.lacunarity, c.gain));
            EXPECT_SAME_FLOAT(
                TurbulenceResult(o.turbulenceSum, o.total, octaves, c.gain),
                Turbulence(c.p.dimension, c.p.x, c.p.y, c.p.z, octaves, c.lacunarity, c.gain));
        }
    }
}

TEST(FractalSum, FractionalCountAddsAWholeOctave)
{
    const Point p{3, 0.3f, 0.7f, 1.1f};
    struct Case {
        float octaves, whole;
    } const cases[] = {{0.01f, 1.0f}, {1.5f, 2.0f}, {2.5f, 3.0f}, {6.001f, 7.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "octaves " << c.octaves);
        EXPECT_SAME_FLOAT(Fbm(3, p.x, p.y, p.z, c.whole, 2.0f, 0.5f),
                          Fbm(3, p.x, p.y, p.z, c.octaves, 2.0f, 0.5f));
    }
    EXPECT_NE(Turbulence(3, p.x, p.y, p.z, 2.5f, 2.0f, 0.5f),
              Turbulence(3, p.x, p.y, p.z, 3.0f, 2.0f, 0.5f));
}

TEST(FractalSum, EdgeCasesWithFixedResults)
{
    struct Case {
        const char* what;
        Point p;
        float octaves, lacunarity, gain;
        float fbm, turbulence;
    } const cases[] = {
        {"no octave: zero count", {3, 0.3f, 0.7f, 1.1f}, 0.0f, 2.0f, 0.5f, 0.0f, 0.0f},
        {"no octave: negative count", {3, 0.3f, 0.7f, 1.1f}, -3.0f, 2.0f, 0.5f, 0.0f, 0.0f},
        {"no octave: NaN count", {3, 0.3f, 0.7f, 1.1f}, kNaN, 2.0f, 0.5f, 0.0f, 0.0f},
        {"no octave: -inf count", {3, 0.3f, 0.7f, 1.1f}, -kInf, 2.0f, 0.5f, 0.0f, 0.0f},
        {"gain 0: total 0", {3, 0.3f, 0.7f, 1.1f}, 4.0f, 2.0f, 0.0f, 0.0f, 0.0f},
        {"origin: every octave on the lattice",
         {3, 0.0f, 0.0f, 0.0f},
         5.0f,
         2.0f,
         0.5f,
         0.5f,
         0.0f},
        {"integer point, integer lacunarity", {3, 3.0f, -2.0f, 7.0f}, 4.0f, 3.0f, 0.7f, 0.5f, 0.0f},
        {"dimension 0", {0, 0.3f, 0.7f, 1.1f}, 3.0f, 2.0f, 0.5f, 0.5f, 0.0f},
        {"dimension 4", {4, 0.3f, 0.7f, 1.1f}, 3.0f, 2.0f, 0.5f, 0.5f, 0.0f},
        {"dimension -1", {-1, 0.3f, 0.7f, 1.1f}, 3.0f, 2.0f, 0.5f, 0.5f, 0.0f},
        // GNoise(1, -0.5) = 0.2702345 over a tiny total: both clamp to 1.
        {"large sum clamps to 1", {1, -0.5f, 0.0f, 0.0f}, 1.0f, 2.0f, 1e-6f, 1.0f, 1.0f},
        {"negative total: NaN", {3, 0.3f, 0.7f, 1.1f}, 1.0f, 2.0f, -0.5f, kNaN, kNaN},
        {"negative total after two octaves", {3, 0.3f, 0.7f, 1.1f}, 2.0f, 2.0f, -0.5f, kNaN, kNaN},
        {"NaN coordinate", {1, kNaN, 0.0f, 0.0f}, 2.0f, 2.0f, 0.5f, kNaN, kNaN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_SAME_FLOAT(c.fbm,
                          Fbm(c.p.dimension, c.p.x, c.p.y, c.p.z, c.octaves, c.lacunarity, c.gain));
        EXPECT_SAME_FLOAT(c.turbulence, Turbulence(c.p.dimension, c.p.x, c.p.y, c.p.z, c.octaves,
                                                   c.lacunarity, c.gain));
    }
}

TEST(FractalSum, NegativeSumClampsToZero)
{
    // A negative noise value over a tiny total drives Fbm far below 0.
    const float n = GNoise(1, 0.3f, 0.0f, 0.0f);
    ASSERT_LT(n, 0.0f);
    EXPECT_SAME_FLOAT(0.0f, Fbm(1, 0.3f, 0.0f, 0.0f, 1.0f, 2.0f, 1e-6f));
}

// With gain 1 and lacunarity 1 every octave adds the same small noise value, so
// the result moves with every octave up to the cap of 1024 and no further.
TEST(FractalSum, OctaveCountIsCappedAt1024)
{
    const auto fbm = [](float octaves) { return Fbm(1, 0.001f, 0.0f, 0.0f, octaves, 1.0f, 1.0f); };
    const float capped = fbm(1024.0f);
    EXPECT_GT(capped, 0.0f);
    EXPECT_LT(capped, 1.0f);
    EXPECT_NE(fbm(1023.0f), capped);
    EXPECT_SAME_FLOAT(capped, fbm(1023.5f));
    for (const float octaves : {1025.0f, 3e9f, 1e30f, std::numeric_limits<float>::max(), kInf}) {
        SCOPED_TRACE(::testing::Message() << "octaves " << octaves);
        EXPECT_SAME_FLOAT(capped, fbm(octaves));
    }
}

// The capped sums are numbers whether the coordinates shrink (lacunarity
// 0.5) or grow beyond the float range (lacunarity 2).
TEST(FractalSum, HugeCountsReturnPromptly)
{
    const Point origin{3, 0.0f, 0.0f, 0.0f};
    const Point p{3, 0.3f, 0.7f, 1.1f};
    for (const float octaves : {3e9f, kInf}) {
        SCOPED_TRACE(::testing::Message() << "octaves " << octaves);
        EXPECT_SAME_FLOAT(0.5f, Fbm(3, origin.x, origin.y, origin.z, octaves, 2.0f, 0.5f));
        for (const float lacunarity : {0.5f, 2.0f}) {
            const float capped = Fbm(3, p.x, p.y, p.z, 1024.0f, lacunarity, 0.5f);
            EXPECT_GT(capped, 0.5f);
            EXPECT_SAME_FLOAT(capped, Fbm(3, p.x, p.y, p.z, octaves, lacunarity, 0.5f));
        }
    }
    // Turbulence's scale uses the count as given, so beyond a few dozen octaves
    // it is negative and a positive sum clamps to 0; at the origin the sum is
    // 0 and an infinite scale times 0 is NaN, which the clamp passes.
    struct Case {
        Point p;
        float octaves, lacunarity, turbulence;
    } const cases[] = {
        {origin, 3e9f, 2.0f, 0.0f}, {origin, kInf, 2.0f, kNaN}, {p, 3e9f, 0.5f, 0.0f},
        {p, kInf, 0.5f, 0.0f},      {p, kInf, 2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "octaves " << c.octaves << " at x " << c.p.x
                                          << " lacunarity " << c.lacunarity);
        EXPECT_SAME_FLOAT(c.turbulence, Turbulence(c.p.dimension, c.p.x, c.p.y, c.p.z, c.octaves,
                                                   c.lacunarity, 0.5f));
    }
}

// With lacunarity 2 the point passes 2^31 within a few dozen octaves and
// overflows to infinity after about 128; from there on it lies on lattice
// planes, so the sums keep the value they had and stay finite.
TEST(FractalSum, PointsScaledBeyondTheFloatRangeAddNothing)
{
    for (int dimension = 1; dimension <= 3; ++dimension) {
        SCOPED_TRACE(::testing::Message() << "dimension " << dimension);
        const float settled = Fbm(dimension, 0.3f, 0.7f, 1.1f, 64.0f, 2.0f, 0.5f);
        for (const float octaves : {130.0f, 200.0f, 1024.0f}) {
            SCOPED_TRACE(::testing::Message() << "octaves " << octaves);
            EXPECT_SAME_FLOAT(settled, Fbm(dimension, 0.3f, 0.7f, 1.1f, octaves, 2.0f, 0.5f));
            // The scale is negative at these counts: a positive sum clamps to 0.
            EXPECT_SAME_FLOAT(0.0f, Turbulence(dimension, 0.3f, 0.7f, 1.1f, octaves, 2.0f, 0.5f));
        }
    }
}

} // namespace
