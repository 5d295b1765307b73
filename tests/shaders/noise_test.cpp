// Gradient noise: its constant tables, the published values and the
// properties every point must have.
#include <cmath>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "shaders/PointNoiseImpl.h"
#include "shaders/QORMoxShading.h"
#include "support/ShadingTesting.h"

using namespace shading_testing;

namespace {

using shading::NoiseGradients;
using shading::NoisePermutation;

TEST(NoiseTables, PermutationHoldsEachByteOnce)
{
    int seen[256] = {};
    // With 256 entries, a repeated byte forces another to be missing, so one wrong entry shows up
    // as two failing values.
    for (unsigned char p : NoisePermutation)
        ++seen[p];
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(seen[v], 1) << "value " << v;
    // The counts cannot see the order, so three entries pin it. The values worked out by hand in
    // GNoise.PublishedValues rely on them.
    EXPECT_EQ(NoisePermutation[0], 225);
    EXPECT_EQ(NoisePermutation[194], 171);
    EXPECT_EQ(NoisePermutation[255], 52);
}

TEST(NoiseTables, GradientsAreUnitVectorsSpreadOverTheSphere)
{
    double mean[3] = {};
    int positive[3] = {};
    for (int i = 0; i < 256; ++i) {
        const auto& g = NoiseGradients[i];
        const double c[3] = {static_cast<double>(g.gx), static_cast<double>(g.gy),
                             static_cast<double>(g.gz)};
        const double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        // Components rounded to six decimals are off by up to 0.5e-6 each, which moves the length
        // by less than 0.9e-6. The sum is done in double so that it adds no visible error of its
        // own.
        EXPECT_NEAR(length, 1.0, 1e-6) << "row " << i;
        for (int k = 0; k < 3; ++k) {
            mean[k] += c[k] / 256;
            positive[k] += c[k] > 0;
        }
    }
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_LT(std::fabs(mean[k]), 0.05);
        // An even spread has 128 of the 256 components positive; 20 either way is allowed.
        // Together with the small mean this catches a column with a lost or flipped sign.
        EXPECT_GE(positive[k], 108);
        EXPECT_LE(positive[k], 148);
    }
}

TEST(NoiseTables, PublishedRowsAreInPlace)
{
    // Rows 52, 171, 178 and 225 are the ones the hand-worked values below use; the first three and
    // the last would reveal a shifted table.
    const struct {
        int row;
        float gx, gy, gz;
    } rows[] = {
        {0, 0.962313f, 0.145459f, -0.229772f},    {1, -0.973401f, 0.000099f, -0.229107f},
        {2, 0.797917f, 0.486097f, 0.356424f},     {52, 0.606066f, 0.718808f, -0.340588f},
        {171, 0.493538f, 0.860190f, -0.128427f},  {178, -0.211056f, 0.211304f, 0.954361f},
        {225, -0.474872f, 0.032236f, -0.879464f}, {255, 0.022085f, 0.937830f, -0.346391f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_SAME_FLOAT(r.gx, NoiseGradients[r.row].gx);
        EXPECT_SAME_FLOAT(r.gy, NoiseGradients[r.row].gy);
        EXPECT_SAME_FLOAT(r.gz, NoiseGradients[r.row].gz);
    }
}

TEST(GNoise, PublishedValues)
{
    // 1D at -0.5: corner -1 wraps to row Perm[255] = 52, corner 0 uses row 225.
    const float t0 = 0.606066f * 0.5f, t1 = -0.474872f * -0.5f;
    // The smoothed weight of 0.5 is (3 - 1) * 0.25 = 0.5, and the expression keeps the order
    // difference, weight, start so that the rounding matches: (0.237436 - 0.303033) * 0.5 +
    // 0.303033 = 0.2702345.
    const float one = ((t1 - t0) * 0.5f) + t0;
    EXPECT_SAME_FLOAT(one, GNoise(1, -0.5f, 0, 0));
    // The literal pins the value independently of the expression above, which reads the same way
    // as the implementation.
    EXPECT_NEAR(GNoise(1, -0.5f, 0, 0), 0.2702345, 0.5e-7);
    EXPECT_SAME_FLOAT((one + 1.0f) * 0.5f, NormalizeGNoise(1, -0.5f, 0, 0));
    EXPECT_NEAR(NormalizeGNoise(1, -0.5f, 0, 0), 0.6351172, 0.5e-7);

    // 3D at (0.5, 0, 0): corners (0,0,0) and (1,0,0) hash to rows 171 and 178.
    const float a = ((0.493538f * 0.5f) + (0.860190f * 0.0f)) + (-0.128427f * 0.0f);
    // Corner (0,0,0) sums to 225 + 225 = 450, and 450 & 255 = 194 leads to row 171. Corner (1,0,0)
    // gives 195 and row 178.
    const float b = ((-0.211056f * -0.5f) + (0.211304f * 0.0f)) + (0.954361f * 0.0f);
    // With y and z at 0 their weights are 0, so these two of the eight corners decide the value.
    const float three = ((b - a) * 0.5f) + a;
    EXPECT_SAME_FLOAT(three, GNoise(3, 0.5f, 0, 0));
    EXPECT_NEAR(GNoise(3, 0.5f, 0, 0), 0.1761485, 0.5e-7);

    // 2D corner (0, 0) uses row Perm[225] = 79, 1D corner 0 row 225: checked
    // through the value at a small offset from the corner along x alone.
    const float fx = 0.25f, w = (3.0f - (fx + fx)) * (fx * fx);
    const auto& g79 = NoiseGradients[NoisePermutation[225]];
    // Corner (1, 0) hashes to 1 + 225 = 226, and the permutation entry there names its row.
    const auto& g2 = NoiseGradients[NoisePermutation[(1 + NoisePermutation[0]) & 255]];
    // This is the far corner's term minus the near one's, not a term itself; the last check scales
    // it by w = 2.5 * 0.0625 = 0.15625 and adds the near term back.
    const float lo = ((g2.gx * (fx - 1.0f)) + (g2.gy * 0.0f) - ((g79.gx * fx) + (g79.gy * 0.0f)));
    EXPECT_EQ(NoisePermutation[225], 79);
    EXPECT_SAME_FLOAT((lo * w) + ((g79.gx * fx) + (g79.gy * 0.0f)), GNoise(2, fx, 0, 0));
}

TEST(GNoise, ZeroAtEveryLatticePoint)
{
    // The x range crosses multiples of 256 on both sides of zero, so the wrapping of the index is
    // covered too.
    for (int dimension = 1; dimension <= 3; ++dimension)
        for (int x = -300; x <= 300; x += 7)
            for (int y = -20; y <= 20; y += 3)
                for (int z = -20; z <= 20; z += 5) {
                    const float v = GNoise(dimension, float(x), float(y), float(z));
                    // On a lattice point the offset and weight are 0, which leaves the corner's
                    // own term of 0. Plain equality is meant: a negative gradient times 0 is -0.0,
                    // which equals 0.0 but has other bits.
                    ASSERT_EQ(v, 0.0f) << dimension << ": " << x << " " << y << " " << z;
                }
}

TEST(GNoise, OtherDimensionsGiveZeroAndTakeNoInput)
{
    for (int dimension : {0, 4, -1, 1000}) {
        SCOPED_TRACE(dimension);
        // The NaN would surface in the result if the coordinates were used before the dimension is
        // checked.
        EXPECT_SAME_FLOAT(0.0f, GNoise(dimension, 0.3f, kNaN, 0.7f));
        // Normalizing maps v to (v + 1) * 0.5, so a noise of 0 comes out as 0.5.
        EXPECT_SAME_FLOAT(0.5f, NormalizeGNoise(dimension, 0.3f, 0.1f, 0.7f));
    }
}

class GNoiseSweep : public testing::Test {
protected:
    std::mt19937 random{20261222};
    // 1200 cells, more than four periods of the 256-entry table, on both sides of zero.
    float Coordinate() { return std::uniform_real_distribution<float>(-600.0f, 600.0f)(random); }
};

TEST_F(GNoiseSweep, StaysWithinTheBoundOfItsDimension)
{
    // Indexed by dimension, with entry 0 a filler. The bounds are sqrt(n) / 2, the reach of
    // gradient noise with gradients no longer than 1.
    const float bound[] = {0, 0.5f, 0.70710678f, 0.8660254f};
    for (int i = 0; i < 200000; ++i) {
        const float x = Coordinate(), y = Coordinate(), z = Coordinate();
        for (int dimension = 1; dimension <= 3; ++dimension) {
            const float v = GNoise(dimension, x, y, z);
            // The slack covers float rounding and rows whose length is slightly above 1.
            ASSERT_LE(std::fabs(v), bound[dimension] + 1e-6f)
                << dimension << ": " << x << " " << y << " " << z;
            const float n = NormalizeGNoise(dimension, x, y, z);
            // The largest bound, 0.866, normalizes to about 0.067 to 0.933, so 0 to 1 holds with
            // room to spare.
            ASSERT_GE(n, 0.0f);
            ASSERT_LE(n, 1.0f);
        }
    }
}

TEST_F(GNoiseSweep, UnusedCoordinatesTakeNoPart)
{
    for (int i = 0; i < 20000; ++i) {
        const float x = Coordinate(), y = Coordinate();
        const float v2 = GNoise(2, x, y, 0);
        const float v1 = GNoise(1, x, 0, 0);
        // NaN is the strictest probe: even multiplied by a weight of 0 it would stay NaN and reach
        // the result.
        for (float other : {Coordinate(), kNaN, kInf, -kInf}) {
            ASSERT_SAME_FLOAT(v2, GNoise(2, x, y, other));
            ASSERT_SAME_FLOAT(v1, GNoise(1, x, other, other));
        }
    }
}

TEST_F(GNoiseSweep, IntegerYAndZCanSwap)
{
    for (int i = 0; i < 20000; ++i) {
        const float x = Coordinate();
        // Whole y and z have offset and weight 0, so just the x product remains. The hash adds the
        // permuted y and z, a sum that does not depend on their order, so both calls use the same
        // rows.
        const float y = std::floor(Coordinate()), z = std::floor(Coordinate());
        ASSERT_SAME_FLOAT(GNoise(3, x, z, y), GNoise(3, x, y, z)) << x << " " << y << " " << z;
    }
}

TEST(GNoise, NaNCoordinateGivesNaN)
{
    // The three checks put the NaN in the last coordinate that the dimension uses: x, then y, then
    // z.
    EXPECT_TRUE(std::isnan(GNoise(1, kNaN, 0, 0)));
    EXPECT_TRUE(std::isnan(GNoise(2, 0.5f, kNaN, 0)));
    EXPECT_TRUE(std::isnan(GNoise(3, 0.5f, 0.5f, kNaN)));
}

TEST(GNoise, CoordinatesBeyondTheLatticeLieOnLatticePlanes)
{
    // Beyond +-2^31 a float is an integer: its index wraps modulo 2^32 and its
    // offset is 0, so the value stays bounded and agrees with a coordinate
    // that has the same low 32 bits. 2^32 + 2^9 and 2^9 share them.
    const float far = 4294967296.0f + 512.0f;
    // In one dimension an offset of 0 leaves nothing but a zero corner term, whichever row is
    // picked.
    EXPECT_EQ(GNoise(1, far, 0, 0), 0.0f);
    for (float y : {0.25f, -3.7f, 100.5f}) {
        SCOPED_TRACE(y);
        EXPECT_SAME_FLOAT(GNoise(2, 512.0f, y, 0), GNoise(2, far, y, 0));
        EXPECT_SAME_FLOAT(GNoise(3, 0.3f, -512.0f, y), GNoise(3, 0.3f, -far, y));
        // Floats near 1e30 are multiples of 2^32, so the wrapped index is 0 and the value is that
        // at x = 0.
        EXPECT_SAME_FLOAT(GNoise(3, 0.0f, y, 0.6f), GNoise(3, 1e30f, y, 0.6f));
    }
    // The bound used is the one for three dimensions, the largest of the three, so it serves them
    // all.
    for (float c : {3e9f, -3e9f, 1e30f, -1e38f, 2147483648.0f, -2147483648.0f})
        for (int dimension = 1; dimension <= 3; ++dimension)
            EXPECT_LE(std::fabs(GNoise(dimension, 0.5f, c, 0.25f)), 0.8660254f) << c;
    // The edge of the range gives what the in-range path gives.
    EXPECT_SAME_FLOAT(GNoise(3, 0.5f, 0.0f, 0.25f), GNoise(3, 0.5f, -2147483648.0f, 0.25f));
}

// An infinite coordinate lies on a lattice plane in cell 0, as every float
// from 2^55 on does: the value is that at coordinate 0 on that axis.
TEST(GNoise, InfiniteCoordinatesLieOnTheLatticePlaneOfCellZero)
{
    for (const float inf : {kInf, -kInf}) {
        SCOPED_TRACE(inf);
        EXPECT_SAME_FLOAT(GNoise(1, 0.0f, 0.3f, 0.6f), GNoise(1, inf, 0.3f, 0.6f));
        EXPECT_SAME_FLOAT(GNoise(2, 0.0f, 0.3f, 0), GNoise(2, inf, 0.3f, 0));
        EXPECT_SAME_FLOAT(GNoise(2, 0.3f, 0.0f, 0), GNoise(2, 0.3f, inf, 0));
        // One axis at a time, with fractions on the other two, so an axis treated differently from
        // the rest would show.
        EXPECT_SAME_FLOAT(GNoise(3, 0.0f, 0.3f, 0.6f), GNoise(3, inf, 0.3f, 0.6f));
        EXPECT_SAME_FLOAT(GNoise(3, 0.3f, 0.0f, 0.6f), GNoise(3, 0.3f, inf, 0.6f));
        EXPECT_SAME_FLOAT(GNoise(3, 0.3f, 0.6f, 0.0f), GNoise(3, 0.3f, 0.6f, inf));
        // Ties infinity to a huge finite coordinate, so the value does not jump between the two.
        EXPECT_SAME_FLOAT(GNoise(3, 0.3f, 0.6f, 1e30f), GNoise(3, 0.3f, 0.6f, inf));
        EXPECT_SAME_FLOAT(GNoise(3, 0.0f, 0.0f, 0.0f), GNoise(3, inf, inf, inf));
    }
    // NaN still wins over an infinite coordinate.
    EXPECT_TRUE(std::isnan(GNoise(3, kInf, kNaN, 0.5f)));
}

} // namespace
