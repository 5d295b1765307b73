// The gradient noise as evaluated (shared hash sums, the gradient rows looked
// up by hash in one table) against a plain transcription of its definition:
// two dependent table look-ups per corner, the library's Floor, every corner
// hashed on its own. Compared bit for bit over millions of points: ordinary,
// negative, near-integral, huge and special coordinates.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "shaders/PointNoiseImpl.h"
#include "shaders/QORMoxShading.h"
#include "support/FloatBits.h"

namespace {

using shading::NoiseGradients;
using shading::NoisePermutation;

// ---- The plain definition -------------------------------------------------

int PlainIndex(int i) { return i & 255; }

// Gives one corner's share: the dot product of the corner's gradient with the offset (fx, fy, fz)
// from that corner to the point. A dimension outside 1 to 3 gives 0, as the library's term must
// too.
float PlainTerm(int dimension, int ix, int iy, int iz, float fx, float fy, float fz)
{
    switch (dimension) {
    case 1: {
        const auto& g = NoiseGradients[NoisePermutation[PlainIndex(ix)]];
        return g.gx * fx;
    }
    case 2: {
        // The sum is unsigned because ix can be near the end of int, where adding up to 255 would
        // overflow, which is undefined for signed values. It wraps instead, and PlainIndex keeps
        // the low 8 bits: ix = -1 with iy = 0 gives -1 + 225, index 224.
        const int h =
            static_cast<int>(static_cast<unsigned>(ix) + NoisePermutation[PlainIndex(iy)]);
        const auto& g = NoiseGradients[NoisePermutation[PlainIndex(h)]];
        return (g.gx * fx) + (g.gy * fy);
    }
    case 3: {
        // iy and iz are permuted separately and then added, so swapping them picks the same row.
        const unsigned sum = static_cast<unsigned>(ix) + NoisePermutation[PlainIndex(iy)] +
                             NoisePermutation[PlainIndex(iz)];
        const auto& g = NoiseGradients[NoisePermutation[PlainIndex(static_cast<int>(sum & 255u))]];
        // The grouping is part of the definition. Float addition is not associative, so adding the
        // z product anywhere but last could change the final bits.
        return ((g.gx * fx) + (g.gy * fy)) + (g.gz * fz);
    }
    default: return 0.0f;
    }
}

// One coordinate split up: the lattice index below it, the offset from that index and the smoothed
// weight of the offset. At -0.5 these are -1, 0.5 and 0.5.
struct PlainAxis {
    int i;
    float f;
    float w;
};

// Inside the 32-bit range: the library's Floor. Beyond it every float is an
// integer: the index is the coordinate modulo 2^32 and the offset 0. An
// infinite coordinate takes index 0 and offset 0.
PlainAxis PlainCell(float c)
{
    // NaN fails the range comparison, so it is let in by c != c. Its offset and weight then become
    // NaN whatever index Floor returns, which carries the NaN into the result.
    if (c != c || std::fabs(c) < 2147483648.0f) {
        const int i = shading::Floor(c);
        const float f = c - static_cast<float>(i);
        return {i, f, shading::Smoothstep2(f)};
    }
    // This has to come before fmod, which gives NaN for an infinity; converting that NaN to an
    // integer would be undefined.
    if (std::isinf(c)) return {0, 0.0f, 0.0f};
    const double wrapped = std::fmod(static_cast<double>(c), 4294967296.0);
    // The remainder keeps the sign of c, and converting a negative double straight to unsigned is
    // undefined. Through 64 bits it wraps as wanted: -3e9 becomes 1294967296.
    const auto i = static_cast<std::uint32_t>(static_cast<std::int64_t>(wrapped));
    return {static_cast<int>(i), 0.0f, 0.0f};
}

// Steps to the neighbouring corner in unsigned arithmetic, so 2147483647 goes on to -2147483648
// instead of overflowing.
int Next(int i) { return static_cast<int>(static_cast<unsigned>(i) + 1u); }

// Blends the corner terms along x, then y, then z. A coordinate is split by PlainCell once the
// dimension is known to need it, so a NaN in an unused one has no effect.
float PlainGNoise(int dimension, float x, float y, float z)
{
    using shading::Lerp;
    if (dimension < 1 || dimension > 3) return 0.0f;
    const PlainAxis a = PlainCell(x);
    if (dimension == 1)
        return Lerp(a.w, PlainTerm(1, a.i, 0, 0, a.f, 0, 0),
                    PlainTerm(1, Next(a.i), 0, 0, a.f - 1.0f, 0, 0));
    const PlainAxis b = PlainCell(y);
    // Blends the four corners of one x-y face at lattice plane iz. Offsets are measured from the
    // corner in question, hence the - 1.0f on the far side. Two dimensions use a single face,
    // whose iz and fz PlainTerm ignores.
    const auto face = [&](int iz, float fz) {
        const float lo = Lerp(a.w, PlainTerm(dimension, a.i, b.i, iz, a.f, b.f, fz),
                              PlainTerm(dimension, Next(a.i), b.i, iz, a.f - 1.0f, b.f, fz));
        const float hi =
            Lerp(a.w, PlainTerm(dimension, a.i, Next(b.i), iz, a.f, b.f - 1.0f, fz),
                 PlainTerm(dimension, Next(a.i), Next(b.i), iz, a.f - 1.0f, b.f - 1.0f, fz));
        return Lerp(b.w, lo, hi);
    };
    if (dimension == 2) return face(0, 0.0f);
    const PlainAxis c = PlainCell(z);
    return Lerp(c.w, face(c.i, c.f), face(Next(c.i), c.f - 1.0f));
}

// ---- Point sources ----------------------------------------------------------

using testing_support::FromBits;
using testing_support::SameFloat;

// GoogleTest builds a new fixture for each test, so the generator starts from the same seed every
// time and a test's points do not depend on which tests ran before it.
class NoiseLayout : public testing::Test {
protected:
    std::mt19937 random{20261222};

    float Uniform(float lo, float hi)
    {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    }

    // Any float but NaN: every exponent is as likely, so tiny, huge and
    // subnormal coordinates all occur.
    float AnyFinite()
    {
        for (;;) {
            // Exponent fields of all ones are drawn again, which drops the infinities along with
            // NaN. That is 1 pattern in 256, so the loop seldom repeats.
            const float v = FromBits(static_cast<std::uint32_t>(random()));
            if (std::isfinite(v)) return v;
        }
    }

    // An integer, or a float one or a few units in the last place from it.
    float NearIntegral()
    {
        float v = std::floor(Uniform(-5000.0f, 5000.0f));
        // Gives -2 to 2. The cast comes before the subtraction because the generator's result is
        // unsigned and 0 - 2 would wrap. The sign of steps decides which of the two loops below
        // runs.
        const int steps = static_cast<int>(random() % 5) - 2;
        for (int k = 0; k < steps; ++k)
            v = std::nextafter(v, std::numeric_limits<float>::infinity());
        for (int k = 0; k > steps; --k)
            v = std::nextafter(v, -std::numeric_limits<float>::infinity());
        return v;
    }

    // Near the end of the 32-bit lattice, inside and beyond it.
    float NearLatticeEnd()
    {
        const float edge = (random() & 1u) ? 2147483648.0f : -2147483648.0f;
        float v = edge;
        // From -4 to 4 steps. Floats are 128 apart just inside 2^31 and 256 apart beyond it, so
        // from the positive edge one step down is 2147483520 and one step up 2147483904. PlainCell
        // takes a different branch on the two sides.
        const int steps = static_cast<int>(random() % 9) - 4;
        for (int k = 0; k < steps; ++k)
            v = std::nextafter(v, std::numeric_limits<float>::infinity());
        for (int k = 0; k > steps; --k)
            v = std::nextafter(v, -std::numeric_limits<float>::infinity());
        return v;
    }

    // Compares every dimension's noise, exported and inline, at one point.
    ::testing::AssertionResult SameAtPoint(float x, float y, float z)
    {
        for (int dimension = 1; dimension <= 3; ++dimension) {
            const float expected = PlainGNoise(dimension, x, y, z);
            // The unqualified name is the global function; the qualified one below is its
            // counterpart in namespace shading. Both must match the plain result.
            const float exported = GNoise(dimension, x, y, z);
            const float inlined = shading::GNoise(dimension, x, y, z);
            if (!SameFloat(expected, exported) || !SameFloat(expected, inlined))
                return ::testing::AssertionFailure()
                       << "dimension " << dimension << " at (" << std::hexfloat << x << ", " << y
                       << ", " << z << "): plain " << expected << ", exported " << exported
                       << ", inline " << inlined;
        }
        // The other lane forms of the 3D noise: the portable corner lanes
        // (what a target without SSE2 runs) and one corner at a time.
        const float expected = PlainGNoise(3, x, y, z);
        const float portable = shading::GNoise3Of<shading::PortableCorners>(x, y, z);
        // Noise3 takes coordinates already split by Axis, so this also checks that splitting apart
        // from the corner lanes.
        const float oneLane = shading::Noise3<shading::PlainLanes>(
            shading::Axis(x), shading::Axis(y), shading::Axis(z));
        if (!SameFloat(expected, portable) || !SameFloat(expected, oneLane))
            return ::testing::AssertionFailure()
                   << "3D at (" << std::hexfloat << x << ", " << y << ", " << z << "): plain "
                   << expected << ", portable corners " << portable << ", one lane " << oneLane;
        return ::testing::AssertionSuccess();
    }
};

// A SameAtPoint call evaluates the noise twelve times, so this count largely sets how long the
// sweeps take.
constexpr int kPoints = 1000000;

TEST_F(NoiseLayout, HashedTableHoldsThePermutedRows)
{
    for (int h = 0; h < shading::kHashRows; ++h) {
        // The mask makes the rows repeat with period 256: row 256, if the table reaches that far,
        // must equal row 0.
        const auto& expected = NoiseGradients[NoisePermutation[h & 255]];
        const auto& row = shading::kHashedGradients.row[h];
        // Comparing bytes also tells -0.0 from 0.0, which == would not.
        ASSERT_EQ(std::memcmp(&expected, &row, sizeof row), 0) << "hash " << h;
    }
}

TEST_F(NoiseLayout, PermutationTailRepeatsTheFirstEntry)
{
    // 257 entries let a masked index i be followed by i + 1 without masking again: entry 256 must
    // be 225, the same as entry 0.
    for (int i = 0; i < 257; ++i)
        ASSERT_EQ(shading::kNoisePermutationTail.entry[i], NoisePermutation[i & 255]) << i;
}

TEST_F(NoiseLayout, LatticeTermMatchesEveryCornerHash)
{
    for (int i = 0; i < kPoints; ++i) {
        // Full 32-bit indices, so negative ones and ones whose hash sum wraps past the end of the
        // range turn up as well.
        const int ix = static_cast<int>(random()), iy = static_cast<int>(random()),
                  iz = static_cast<int>(random());
        // Offsets from a lower corner lie in 0 to 1 and those from an upper corner in -1 to 0;
        // this range covers both.
        const float fx = Uniform(-1, 1), fy = Uniform(-1, 1), fz = Uniform(-1, 1);
        for (int dimension = 0; dimension <= 4; ++dimension)
            ASSERT_TRUE(SameFloat(PlainTerm(dimension, ix, iy, iz, fx, fy, fz),
                                  shading::LatticeGradient(dimension, ix, iy, iz, fx, fy, fz)))
                << dimension << ": " << ix << " " << iy << " " << iz;
    }
}

TEST_F(NoiseLayout, SameBitsOverOrdinaryPoints)
{
    for (int i = 0; i < kPoints; ++i) {
        const float x = Uniform(-300, 300), y = Uniform(-300, 300), z = Uniform(-300, 300);
        ASSERT_TRUE(SameAtPoint(x, y, z));
    }
}

TEST_F(NoiseLayout, SameBitsOverPointsNearTheUnitCube)
{
    for (int i = 0; i < kPoints; ++i) {
        // Cells -2 to 1 on each axis, so the corners lie on both sides of zero, where a negative
        // index has to wrap: -1 reads entry 255.
        const float x = Uniform(-2, 2), y = Uniform(-2, 2), z = Uniform(-2, 2);
        ASSERT_TRUE(SameAtPoint(x, y, z));
    }
}

TEST_F(NoiseLayout, SameBitsNearIntegralCoordinates)
{
    // The order in which the three arguments are drawn is unspecified, so the same seed may give
    // other points with another compiler. The comparison holds for any order.
    for (int i = 0; i < kPoints; ++i)
        ASSERT_TRUE(SameAtPoint(NearIntegral(), NearIntegral(), NearIntegral()));
}

TEST_F(NoiseLayout, SameBitsOverLargeCoordinates)
{
    for (int i = 0; i < kPoints; ++i) {
        // The y range passes 2^31, so about 28% of its values take the wrapped path, while x and z
        // stay inside. Below 1e6 a float still has fractions, so z keeps real offsets.
        const float x = Uniform(-1e7f, 1e7f), y = Uniform(-3e9f, 3e9f), z = Uniform(-1e6f, 1e6f);
        ASSERT_TRUE(SameAtPoint(x, y, z));
        // Moves the widest range to the z axis, so both axes meet indices beyond 32 bits.
        ASSERT_TRUE(SameAtPoint(z, x, y));
    }
}

TEST_F(NoiseLayout, SameBitsOverEveryExponent)
{
    // About 38% of these coordinates are beyond 2^31, so roughly one point in four has all three
    // inside the range.
    for (int i = 0; i < kPoints; ++i)
        ASSERT_TRUE(SameAtPoint(AnyFinite(), AnyFinite(), AnyFinite()));
}

TEST_F(NoiseLayout, SameBitsAtTheEndOfTheLattice)
{
    // NearLatticeEnd has just 18 possible values, so fewer points are enough. The ordinary y
    // supplies the non-zero offset, as x and z both lie on lattice planes.
    for (int i = 0; i < 100000; ++i)
        ASSERT_TRUE(SameAtPoint(NearLatticeEnd(), Uniform(-4, 4), NearLatticeEnd()));
}

TEST_F(NoiseLayout, SameBitsAtSpecialCoordinates)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The large values sit at changes of behaviour: 8388608 is 2^23, from which floats have no
    // fraction, 2147483520 is the last float below 2^31, and 4294967296 wraps to index 0.
    const float special[] = {0.0f,
                             -0.0f,
                             0.5f,
                             -0.5f,
                             1.0f,
                             -1.0f,
                             std::numeric_limits<float>::denorm_min(),
                             -std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::min(),
                             8388608.0f,
                             -8388607.5f,
                             16777216.0f,
                             -16777215.0f,
                             2147483520.0f,
                             -2147483648.0f,
                             2147483648.0f,
                             4294967296.0f,
                             -4294967296.0f,
                             std::numeric_limits<float>::max(),
                             -std::numeric_limits<float>::max(),
                             inf,
                             -inf,
                             std::numeric_limits<float>::quiet_NaN(),
                             -std::numeric_limits<float>::quiet_NaN()};
    // All 24 * 24 * 24 = 13824 combinations. EXPECT rather than ASSERT lets the run go on and
    // report each failing one.
    for (float x : special)
        for (float y : special)
            for (float z : special)
                EXPECT_TRUE(SameAtPoint(x, y, z));
}

TEST_F(NoiseLayout, OtherDimensionsStayZero)
{
    // Values just outside 1 to 3 on both sides, and one far above, so a missing lower or upper
    // check would show.
    for (int dimension : {0, 4, -1, 1000})
        for (int i = 0; i < 1000; ++i) {
            const float x = AnyFinite(), y = AnyFinite(), z = AnyFinite();
            ASSERT_TRUE(SameFloat(GNoise(dimension, x, y, z), 0.0f));
            ASSERT_TRUE(SameFloat(shading::GNoise(dimension, x, y, z), 0.0f));
        }
}

} // namespace

// ---- The lane contract --------------------------------------------------------

// A lane type that leaves Rows out and gives Divide another signature: the
// contract's checks name both, and nothing else.
struct LanesMissingRows : shading::PlainLanes {
    // Hides the inherited Divide with one whose divisor is an int, so the name exists but the
    // signature differs.
    static F Divide(F a, int b) { return a / static_cast<F>(b); }
    // The deleted declaration hides the inherited Rows; without it, lookup would find the one in
    // PlainLanes and the check would pass.
    static void Rows() = delete;
};

// Inherited members must still be found, which shows that the two failures below come from the
// changed members alone. A wrong answer here stops the build.
static_assert(shading::lane_contract::HasLoad<LanesMissingRows>::value);
static_assert(shading::lane_contract::HasPermPair<LanesMissingRows>::value);
static_assert(!shading::lane_contract::HasDivide<LanesMissingRows>::value);
static_assert(!shading::lane_contract::HasRows<LanesMissingRows>::value);
// A type with no members at all must make the check answer false rather than fail to compile.
static_assert(!shading::lane_contract::HasTypes<int>::value);
