// The batch functions against the single-point functions, bit for bit, on
// every lane path this machine runs: random and special coordinates (lattice
// points, huge, infinite, NaN), counts around the lane widths, unaligned
// arrays, and grids with negative steps.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shaders/QORMoxBatch.h"
#include "shaders/QORMoxShading.h"
#include "support/BatchPaths.h"
#include "support/ShadingTesting.h"

using namespace shading_testing;

namespace {

using testing_support::SameColor;
using testing_support::SameFloat;
using testing_support::Show;

// Values that take the lanes' edge rules: lattice points and their
// neighbours, both zeros, the 2^23, 2^24 and 2^31 bounds, huge, infinite and
// NaN coordinates, denormals.
const float Specials[] = {0.0f,        -0.0f,       0.5f,          -0.5f,          1.0f,
                          -1.0f,       255.0f,      256.0f,        -257.0f,        8388607.5f,
                          -8388607.5f, 16777216.0f, 2147483520.0f, -2147483648.0f, 2147483648.0f,
                          3e9f,        -3e9f,       1e30f,         kInf,           -kInf,
                          kNaN,        1e-45f,      -1e-40f,       0.99999994f,    -1.00000012f};

// Counts of 0, 1 and around every lane width (4, 8, 16) and the 256-point
// chunks of the textures.
const int Counts[] = {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 255, 256, 257, 600};

// Point k is (x[k], y[k], z[k]), so the three vectors must stay the same length.
struct Points {
    std::vector<float> x, y, z;
};

// Mostly ordinary points at several scales, with specials mixed in at a rate
// that leaves most lane groups ordinary and some not.
Points MakePoints(int count, std::uint32_t seed, float specialRate = 0.02f)
{
    // The standard fixes the engine's sequence for a seed but leaves the distribution's arithmetic
    // to the library. A failing point therefore comes back on the next run of the same build,
    // though another standard library may draw other points.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // The special rate applies to a coordinate, not to a point. At 0.02 about 6% of points (1 -
    // 0.98^3) hold a special, and a group of 4 points is free of them about 78% of the time, a
    // group of 8 about 62%, a group of 16 about 38%.
    const auto one = [&]() {
        if (unit(random) < specialRate) return Specials[random() % std::size(Specials)];
        // The scale is drawn anew for each coordinate, so one point can mix an x near 1 with a y
        // near a million. The value then lies between -scale and scale.
        const float scale = std::array<float, 4>{2.0f, 64.0f, 1000.0f, 1e6f}[random() % 4];
        return (unit(random) * 2.0f - 1.0f) * scale;
    };
    Points p;
    // Separate statements fix the order of the draws. One more draw anywhere in here shifts the
    // points that follow for a given seed.
    for (int k = 0; k < count; ++k) {
        p.x.push_back(one());
        p.y.push_back(one());
        p.z.push_back(one());
    }
    return p;
}

// Every path this machine runs, the default (best) first.
std::vector<QORBatchPath> Paths()
{
    // The machine's best path comes up twice, once through the BatchPathBest request and once
    // under its own name, so the default choice is tested as well as the forced one.
    std::vector<QORBatchPath> paths{BatchPathBest};
    for (QORBatchPath p : testing_support::AvailableBatchPaths())
        paths.push_back(p);
    return paths;
}

// GoogleTest builds the test's name from this, so a path's name must be unique in the list and
// hold only letters, digits and underscores.
std::string PathName(const testing::TestParamInfo<QORBatchPath>& info)
{
    return BatchPathName(info.param);
}

// Each test runs on one forced path and returns to the best one after.
class BatchOnPath : public testing::TestWithParam<QORBatchPath> {
protected:
    void SetUp() override
    {
        // SetBatchPath returns the path now in force, and a refused request leaves the earlier
        // one. Without the check, a test could pass after running on some other path.
        // BatchPathBest is left out because it resolves to a concrete path and never comes back as
        // itself.
        const QORBatchPath path = SetBatchPath(GetParam());
        if (GetParam() != BatchPathBest) {
            ASSERT_EQ(path, GetParam());
        }
    }
    // The chosen path outlives the test object, so it has to be put back. GoogleTest calls this
    // after a fatal failure in the test body too, so one failure does not leave its path to the
    // tests that follow.
    void TearDown() override { SetBatchPath(BatchPathBest); }
};

// The noise and the fractal sums on the paths with lanes of their own: the
// plain path's kernels for them are the single-point functions themselves.
class LanesOnPath : public BatchOnPath {};

// Only the entry named plain goes. The BatchPathBest entry stays, so the list is not empty even on
// a machine whose best path is the plain one.
std::vector<QORBatchPath> LanePaths()
{
    std::vector<QORBatchPath> paths = Paths();
    paths.erase(std::remove(paths.begin(), paths.end(), BatchPathPlain), paths.end());
    return paths;
}

std::string Where(const Points& p, std::size_t k)
{
    return "point " + std::to_string(k) + " (" + Show(p.x[k]) + ", " + Show(p.y[k]) + ", " +
           Show(p.z[k]) + ")";
}

// batch(x, y, z, count, out) against single(x, y, z) for every count, with
// the arrays starting one float past an aligned address, and nothing written
// past count.
template <typename T>
void ExpectSameAsSingle(
    const Points& all,
    const std::function<void(const float*, const float*, const float*, int, T*)>& batch,
    const std::function<T(float, float, float)>& single, const std::function<bool(T, T)>& same)
{
    // The counts run over prefixes of the same points. The longest read is count 600 with an
    // offset of 1, so the caller's set must hold at least 601 points; the callers here make 700.
    for (int count : Counts) {
        SCOPED_TRACE("count " + std::to_string(count));
        const std::size_t n = static_cast<std::size_t>(count);
        // Even counts start one float into the arrays and odd counts start at the front. Count 256
        // reads elements 1 to 256, while count 257 reads 0 to 256.
        const std::size_t offset = count % 2 == 0 ? 1 : 0;
        // The copies are cut to the exact length, so a read past count leaves the vector, where a
        // memory checker can report it, rather than landing unnoticed in the remaining points.
        const std::vector<float> x(all.x.begin(), all.x.begin() + std::ptrdiff_t(n + offset));
        const std::vector<float> y(all.y.begin(), all.y.begin() + std::ptrdiff_t(n + offset));
        const std::vector<float> z(all.z.begin(), all.z.begin() + std::ptrdiff_t(n + offset));
        // Results start out as a byte pattern, so a write can be told from no write at all. The
        // buffer has one spare element after the results and, when offset is 1, one before them.
        // Count 0 has just these two and still checks both.
        T sentinel{};
        std::memset(static_cast<void*>(&sentinel), 0x5a, sizeof sentinel);
        std::vector<T> out(n + offset + 1, sentinel);
        batch(x.data() + offset, y.data() + offset, z.data() + offset, count, out.data() + offset);
        // A fatal assertion returns from this helper only. The remaining counts are skipped, but
        // the calling test goes on to its next function or parameter set.
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = k + offset;
            const T expected = single(x[i], y[i], z[i]);
            ASSERT_TRUE(same(expected, out[i]))
                << Where(all, i) << ": batch " << ::testing::PrintToString(out[i]);
        }
        // The guard is compared as raw bytes because the caller's same() compares values of T by
        // its own rule, which need not notice every changed byte.
        ASSERT_TRUE(std::memcmp(&out[n + offset], &sentinel, sizeof sentinel) == 0)
            << "written past the end";
        // With offset 0, the first element is a result and not a guard, so it must not be compared
        // with the pattern.
        if (offset) {
            ASSERT_TRUE(std::memcmp(&out[0], &sentinel, sizeof sentinel) == 0);
        }
    }
}

// T cannot be deduced from a lambda through a std::function parameter. This wrapper names T and
// fixes the comparison, so the tests can pass their lambdas directly.
void ExpectSameFloats(
    const Points& p,
    const std::function<void(const float*, const float*, const float*, int, float*)>& batch,
    const std::function<float(float, float, float)>& single)
{
    ExpectSameAsSingle<float>(p, batch, single, SameFloat);
}

void ExpectSameColors(
    const Points& p,
    const std::function<void(const float*, const float*, const float*, int, Text3DRGB*)>& batch,
    const std::function<Text3DRGB(float, float, float)>& single)
{
    ExpectSameAsSingle<Text3DRGB>(p, batch, single, SameColor);
}

TEST_P(LanesOnPath, GNoiseAndNormalizeGNoiseGiveTheSingleCallsBits)
{
    const Points p = MakePoints(700, 11);
    // Dimensions -1, 0 and 4 match no number of coordinates that x, y and z could supply. The
    // batch must still treat them just as the single call does.
    for (int dimension : {-1, 0, 1, 2, 3, 4}) {
        SCOPED_TRACE("dimension " + std::to_string(dimension));
        ExpectSameFloats(
            p,
            [&](const float* x, const float* y, const float* z, int n, float* out) {
                GNoiseBatch(dimension, x, y, z, n, out);
            },
            [&](float x, float y, float z) { return GNoise(dimension, x, y, z); });
        ExpectSameFloats(
            p,
            [&](const float* x, const float* y, const float* z, int n, float* out) {
                NormalizeGNoiseBatch(dimension, x, y, z, n, out);
            },
            [&](float x, float y, float z) { return NormalizeGNoise(dimension, x, y, z); });
    }
}

// Octave counts with and without a fraction, none, negative and NaN; gains of 0, negative (a NaN
// root) and 1; a lacunarity that drives the coordinates off the lattice within the loop.
const QORFractalParameters FractalCases[] = {
    {3, 8.0f, 2.0f, 0.5f}, {3, 2.5f, 1.9f, 0.6f}, {2, 6.0f, 2.0f, 0.5f},  {1, 3.0f, 2.0f, 0.5f},
    {0, 4.0f, 2.0f, 0.5f}, {4, 4.0f, 2.0f, 0.5f}, {3, 0.0f, 2.0f, 0.5f},  {3, -1.0f, 2.0f, 0.5f},
    {3, kNaN, 2.0f, 0.5f}, {3, 4.0f, 2.0f, 0.0f}, {3, 4.0f, 2.0f, -0.5f}, {3, 3.0f, 1.0f, 1.0f},
    {3, 5.0f, 1e4f, 0.5f}, {2, 1.0f, kNaN, 0.5f}, {3, 2.0f, 2.0f, kInf},  {3, 0.01f, -2.0f, 0.7f},
};

// The using-declaration of testing_support::Show above keeps the float version in the same
// overload set, so the calls inside pick that one and do not recurse.
std::string Show(const QORFractalParameters& f)
{
    return "dimension " + std::to_string(f.dimension) + ", octaves " + Show(f.octaves) +
           ", lacunarity " + Show(f.lacunarity) + ", gain " + Show(f.gain);
}

TEST_P(LanesOnPath, FbmAndTurbulenceGiveTheSingleCallsBits)
{
    const Points p = MakePoints(700, 12);
    // The entries of Counts add up to 1517, so each case added to FractalCases costs that many
    // single calls of Fbm and as many of Turbulence on every path tested.
    for (const QORFractalParameters& f : FractalCases) {
        SCOPED_TRACE(Show(f));
        ExpectSameFloats(
            p,
            [&](const float* x, const float* y, const float* z, int n, float* out) {
                // The batch takes the parameters as one struct, while the single call takes the
                // dimension before the point and the other three after it. The two lambdas must
                // keep passing the same values.
                FbmBatch(f, x, y, z, n, out);
            },
            [&](float x, float y, float z) {
                return Fbm(f.dimension, x, y, z, f.octaves, f.lacunarity, f.gain);
            });
        ExpectSameFloats(
            p,
            [&](const float* x, const float* y, const float* z, int n, float* out) {
                TurbulenceBatch(f, x, y, z, n, out);
            },
            [&](float x, float y, float z) {
                return Turbulence(f.dimension, x, y, z, f.octaves, f.lacunarity, f.gain);
            });
    }
}

// 1024 octaves a point: a few points only.
TEST_P(LanesOnPath, FractalSumsPastTheOctaveCapGiveTheSingleCallsBits)
{
    // 37 is no multiple of a lane width: it leaves 1 point over at width 4 and 5 points at widths
    // 8 and 16. The shared helper is not used because its counts would need 601 points, each at
    // the full octave cap.
    const Points p = MakePoints(37, 14);
    // The 2000 octaves asked for lie beyond the cap. A lacunarity of 1 leaves the coordinates at
    // the same scale in every octave, where doubling them would overflow a float long before the
    // 1024th.
    const QORFractalParameters f{1, 2000.0f, 1.0f, 0.5f};
    std::vector<float> out(p.x.size());
    FbmBatch(f, p.x.data(), p.y.data(), p.z.data(), 37, out.data());
    for (std::size_t k = 0; k < 37; ++k)
        ASSERT_SAME_FLOAT(Fbm(1, p.x[k], p.y[k], p.z[k], 2000.0f, 1.0f, 0.5f), out[k])
            << Where(p, k);
}

// No two of these colours are equal, so a ramp key taken from the wrong slot can show up as a
// wrong colour.
constexpr Text3DRGB C0{0.1f, 0.1f, 0.2f}, C1{0.8f, 0.7f, 0.6f}, C2{0.3f, 0.2f, 0.1f},
    C3{0.9f, 0.9f, 0.85f}, C4{0.5f, 0.4f, 0.3f};

// Ramps: five ascending keys, absent keys in the middle and first, keys out
// of order and a NaN position; fade sizes that leave, blend and drive the
// value.
struct TextureCase {
    QORFractalParameters fractal;
    float fadeSize;
    // positions[k] belongs to colour Ck, and a negative value marks an absent key. The single
    // functions take these as loose arguments, the batch functions as the pairs that Key builds.
    float positions[5];
};

// The fifth ramp has no key present at all, and the sixth sums no octaves, so both forms must also
// agree when the ramp or the noise has nothing to give.
const TextureCase TextureCases[] = {
    {{3, 8.0f, 2.0f, 0.5f}, 10.0f, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
    {{3, 4.0f, 2.0f, 0.5f}, 4.0f, {0.0f, -1.0f, -1.0f, 1.0f, -1.0f}},
    {{2, 3.0f, 1.9f, 0.6f}, 0.0f, {-1.0f, 0.2f, 0.8f, 0.5f, 1.0f}},
    {{1, 2.5f, 2.0f, 0.5f}, 1.0f, {0.1f, kNaN, 0.4f, 0.9f, -1.0f}},
    {{3, 5.0f, 2.0f, -0.5f}, 20.0f, {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f}},
    {{3, 0.0f, 2.0f, 0.5f}, 10.0f, {0.0f, 0.5f, 1.0f, -1.0f, 0.3f}},
};

// k must be 0 to 4. The colour order here has to match the order in which the tests hand C0 to C4
// to the single functions, or the two sides would be given different ramps.
ColorCursor Key(const TextureCase& c, int k)
{
    const Text3DRGB colors[5] = {C0, C1, C2, C3, C4};
    return {colors[k], c.positions[k]};
}

TEST_P(BatchOnPath, MarbleAndRockGiveTheSingleCallsColours)
{
    const Points p = MakePoints(700, 15);
    for (const TextureCase& c : TextureCases)
        for (int flag : {0, 1, 2}) {
            // The flag is a byte in these functions, and 2 checks that a value other than 0 and 1
            // is read alike by both forms. std::to_string promotes it to int, so the trace shows a
            // digit and not a control character.
            const auto turbulence = static_cast<unsigned char>(flag);
            SCOPED_TRACE(Show(c.fractal) + ", turbulence " + std::to_string(turbulence));
            const QORFractalParameters& f = c.fractal;
            const QORMarbleParameters marble{
                f, turbulence, c.fadeSize, {Key(c, 0), Key(c, 1), Key(c, 2), Key(c, 3), Key(c, 4)}};
            ExpectSameColors(
                p,
                [&](const float* x, const float* y, const float* z, int n, Text3DRGB* out) {
                    MarbleShaderBatch(marble, x, y, z, n, out);
                },
                [&](float x, float y, float z) {
                    return MarbleShader(f.dimension, x, y, z, turbulence, f.octaves, f.lacunarity,
                                        f.gain, c.fadeSize, C0, c.positions[0], C1, c.positions[1],
                                        C2, c.positions[2], C3, c.positions[3], C4, c.positions[4]);
                });
            // Rock takes two colours and no positions, so only the fractal parameters and the fade
            // size of each case reach it.
            const QORRockParameters rock{f, turbulence, c.fadeSize, C0, C3};
            ExpectSameColors(
                p,
                [&](const float* x, const float* y, const float* z, int n, Text3DRGB* out) {
                    RockBatch(rock, x, y, z, n, out);
                },
                [&](float x, float y, float z) {
                    return Rock(f.dimension, x, y, z, turbulence, f.octaves, f.lacunarity, f.gain,
                                c.fadeSize, C0, C3);
                });
        }
}

TEST_P(BatchOnPath, VeinsGiveTheSingleCallsColours)
{
    const Points p = MakePoints(700, 16);
    // Turbulence is an int here, unlike the byte of marble and rock. 257 does not fit a byte,
    // which would keep only 1 of it. The last row casts a bare 5 to the direction, so both forms
    // must settle on the same outcome for a value given without a name.
    const struct {
        QORDirectionText3D direction;
        int turbulence;
        float noiseWeight;
    } veins[] = {{DirectionZ, 2, 0.5f},
                 {DirectionX, 1, 0.0f},
                 {DirectionY, 257, -1.5f},
                 {static_cast<QORDirectionText3D>(5), 0, 3.0f}};
    for (const TextureCase& c : TextureCases)
        for (const auto& v : veins) {
            SCOPED_TRACE(Show(c.fractal) + ", direction " + std::to_string(v.direction) +
                         ", turbulence " + std::to_string(v.turbulence));
            const QORFractalParameters& f = c.fractal;
            const QORVeinParameters params{f,
                                           v.direction,
                                           v.turbulence,
                                           v.noiseWeight,
                                           c.fadeSize,
                                           {Key(c, 0), Key(c, 1), Key(c, 2), Key(c, 3), Key(c, 4)}};
            using Texture =
                Text3DRGB (*)(int, QORDirectionText3D, float, float, float, int, float, float,
                              float, float, float, Text3DRGB, float, Text3DRGB, float, Text3DRGB,
                              float, Text3DRGB, float, Text3DRGB, float);
            using Batch = void (*)(const QORVeinParameters&, const float*, const float*,
                                   const float*, int, Text3DRGB*);
            // Both vein functions share one signature, so a table drives them through the same
            // parameters. The exact pointer types also make a changed signature fail to compile
            // here. Each pair must keep a batch function next to its own single function.
            const std::pair<Batch, Texture> pairs[] = {
                {VeinPatternBatch, VeinPattern},
                {VeinAlternateColorPatternBatch, VeinAlternateColorPattern}};
            for (const auto& pair : pairs) {
                const Batch batch = pair.first;
                const Texture single = pair.second;
                ExpectSameColors(
                    p,
                    [&](const float* x, const float* y, const float* z, int n, Text3DRGB* out) {
                        batch(params, x, y, z, n, out);
                    },
                    [&](float x, float y, float z) {
                        return single(f.dimension, v.direction, x, y, z, v.turbulence,
                                      v.noiseWeight, f.octaves, f.lacunarity, f.gain, c.fadeSize,
                                      C0, c.positions[0], C1, c.positions[1], C2, c.positions[2],
                                      C3, c.positions[3], C4, c.positions[4]);
                    });
            }
        }
}

// Chessboard's parameters with the colours C0 (edge) and C1..C4, the
// positions of tiles 2 to 4 given.
QORChessboardParameters Board(float tileSizeX, float tileSizeY, float edgeSizeX, float edgeSizeY,
                              float rowShift, float blur, std::array<float, 3> positions)
{
    // Tile 1 is fixed at position 0, and positions[0] belongs to C2, not C1. For example {-1, 0.5,
    // 0.5} leaves C2 absent and puts C3 and C4 both at 0.5.
    return {tileSizeX, tileSizeY,
            edgeSizeX, edgeSizeY,
            rowShift,  blur,
            C0,        {{C1, 0.0f}, {C2, positions[0]}, {C3, positions[1]}, {C4, positions[2]}}};
}

TEST_P(BatchOnPath, ChessboardGivesTheSingleCallsColours)
{
    const Points p = MakePoints(700, 17);
    // The first case has no blur, the second has no edges and a NaN position, and the third sets
    // every size and position to 0. Whatever such values lead to, the two forms must still agree.
    const QORChessboardParameters cases[] = {
        {1.5f,
         1.0f,
         0.1f,
         0.1f,
         0.5f,
         0.0f,
         C0,
         {{C1, 0.0f}, {C2, 0.33f}, {C3, 0.66f}, {C4, 1.0f}}},
        {1.0f,
         1.0f,
         0.0f,
         0.0f,
         0.0f,
         0.2f,
         C0,
         {{C1, -1.0f}, {C2, -1.0f}, {C3, kNaN}, {C4, -1.0f}}},
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, C0, {{C1, 0.0f}, {C2, 0.0f}, {C3, 0.0f}, {C4, 0.0f}}},
        // The filtered profile, three colours.
        Board(0.7f, 0.6f, 0.3f, 0.2f, 0.25f, 0.3f, {-1.0f, 0.5f, 0.5f}),
        // An infinite tile size: u = 0 and h = 0 for finite x.
        Board(kInf, 1.0f, 0.2f, 0.2f, 0.5f, 0.0f, {0.0f, -1.0f, 0.0f}),
        Board(1.0f, kInf, 0.2f, 0.2f, 0.5f, 0.4f, {0.0f, -1.0f, 0.0f}),
        // An infinite edge size: NaN weights.
        Board(1.0f, 1.0f, kInf, 0.1f, 0.0f, 0.3f, {0.0f, 0.0f, 0.0f}),
        // A denormal window, whose averages overflow.
        Board(7.5f, 7.5f, 2.5f, 2.5f, 0.0f, 1e-45f, {0.0f, 0.0f, 0.0f}),
        // A huge shift moves the odd rows out of the lanes' range.
        Board(1.0f, 1.0f, 0.1f, 0.1f, 1e10f, -1.0f, {0.0f, 0.0f, -1.0f}),
    };
    // Chessboard is a function of x and y only. Both lambdas accept z to fit the helper and drop
    // it.
    for (const QORChessboardParameters& c : cases)
        ExpectSameColors(
            p,
            [&](const float* x, const float* y, const float*, int n, Text3DRGB* out) {
                ChessboardBatch(c, x, y, n, out);
            },
            [&](float x, float y, float) {
                return Chessboard(x, y, c.tileSizeX, c.tileSizeY, c.edgeSizeX, c.edgeSizeY,
                                  c.rowShift, c.blur, c.edgeColor, c.tiles[0].color,
                                  c.tiles[0].position, c.tiles[1].color, c.tiles[1].position,
                                  c.tiles[2].color, c.tiles[2].position, c.tiles[3].color,
                                  c.tiles[3].position);
            });
}

// ---- Grids --------------------------------------------------------------------

float GridCoordinate(float origin, int index, float step)
{
    // The sum is made in double and rounded to float once, at the end. Adding the step repeatedly
    // in float would drift: from 2147483008 with a step of 64, where floats lie 128 apart, a
    // running sum sticks at 2147483136 after one step, while this formula reaches 2147483648 at
    // index 10.
    return static_cast<float>(static_cast<double>(origin) +
                              static_cast<double>(index) * static_cast<double>(step));
}

// grid(g, out) against single(x, y, z) at the documented point of every
// result, over grids with negative and zero steps, off-lattice origins, and
// empty grids (nothing written).
template <typename T>
void ExpectGridSameAsSingle(const std::function<void(const QORBatchGrid&, T*)>& grid,
                            const std::function<T(float, float, float)>& single,
                            const std::function<bool(T, T)>& same)
{
    // The second grid's rows of 300 run past a 256-point chunk. The third evaluates one point nine
    // times. The fourth crosses 2^31 at column 10. In the fifth, a step of 1 is lost beside -1e20,
    // so x stays the same along the row while y is NaN and z infinite.
    const QORBatchGrid grids[] = {
        {-3.0f, 2.0f, 0.25f, 0.013f, -0.021f, 37, 9},
        {100.5f, -40.0f, -7.0f, -0.5f, 0.75f, 300, 2},
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3, 3},
        {2147483000.0f, 1.0f, 1.0f, 64.0f, 1.0f, 20, 2},
        {-1e20f, kNaN, kInf, 1.0f, 1.0f, 5, 2},
        {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 5},
        {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 5, -1},
    };
    for (const QORBatchGrid& g : grids) {
        SCOPED_TRACE("grid " + std::to_string(g.width) + " x " + std::to_string(g.height) +
                     " from " + Show(g.x0) + ", " + Show(g.y0));
        // An empty grid must count as 0 results. The bare product of 5 x -1 is -5, which would
        // turn into an enormous vector size below.
        const int n = g.width > 0 && g.height > 0 ? g.width * g.height : 0;
        T sentinel{};
        std::memset(static_cast<void*>(&sentinel), 0x5a, sizeof sentinel);
        std::vector<T> out(static_cast<std::size_t>(n) + 1, sentinel);
        grid(g, out.data());
        for (int row = 0; row < (n ? g.height : 0); ++row)
            for (int column = 0; column < g.width; ++column) {
                const float x = GridCoordinate(g.x0, column, g.dx);
                const float y = GridCoordinate(g.y0, row, g.dy);
                // Results lie row after row with no gap: in the 37-wide grid, column 2 of row 1 is
                // element 39.
                const T& actual = out[static_cast<std::size_t>(row * g.width + column)];
                ASSERT_TRUE(same(single(x, y, g.z0), actual))
                    << "column " << column << ", row " << row;
            }
        // For the empty grids the guard is element 0, so this one check also shows that nothing
        // was written at the start of the buffer.
        ASSERT_TRUE(std::memcmp(&out[static_cast<std::size_t>(n)], &sentinel, sizeof sentinel) == 0)
            << "written past the end";
    }
}

TEST_P(BatchOnPath, GridsGiveTheSingleCallsBitsAtTheirPoints)
{
    const QORFractalParameters f{3, 6.0f, 2.0f, 0.5f};
    // These two lambdas only fix the result type and its comparison, so each function below needs
    // just its grid form and its single form.
    const auto floats = [](const std::function<void(const QORBatchGrid&, float*)>& grid,
                           const std::function<float(float, float, float)>& single) {
        ExpectGridSameAsSingle<float>(grid, single, SameFloat);
    };
    const auto colors = [](const std::function<void(const QORBatchGrid&, Text3DRGB*)>& grid,
                           const std::function<Text3DRGB(float, float, float)>& single) {
        ExpectGridSameAsSingle<Text3DRGB>(grid, single, SameColor);
    };
    floats([](const QORBatchGrid& g, float* out) { GNoiseGrid(3, g, out); },
           [](float x, float y, float z) { return GNoise(3, x, y, z); });
    floats([](const QORBatchGrid& g, float* out) { NormalizeGNoiseGrid(2, g, out); },
           [](float x, float y, float z) { return NormalizeGNoise(2, x, y, z); });
    floats([&](const QORBatchGrid& g, float* out) { FbmGrid(f, g, out); },
           [&](float x, float y, float z) {
               return Fbm(f.dimension, x, y, z, f.octaves, f.lacunarity, f.gain);
           });
    floats([&](const QORBatchGrid& g, float* out) { TurbulenceGrid(f, g, out); },
           [&](float x, float y, float z) {
               return Turbulence(f.dimension, x, y, z, f.octaves, f.lacunarity, f.gain);
           });
    // The single calls below repeat these keys and the values of f as literals. A change here must
    // be made there too, or the two sides will evaluate different textures.
    const ColorCursor keys[5] = {{C0, 0.0f}, {C1, 0.25f}, {C2, -1.0f}, {C3, 0.75f}, {C4, 1.0f}};
    const QORMarbleParameters marble{f, 0, 10.0f, {keys[0], keys[1], keys[2], keys[3], keys[4]}};
    colors([&](const QORBatchGrid& g, Text3DRGB* out) { MarbleShaderGrid(marble, g, out); },
           [&](float x, float y, float z) {
               return MarbleShader(3, x, y, z, marble.useTurbulence, 6.0f, 2.0f, 0.5f, 10.0f, C0,
                                   0.0f, C1, 0.25f, C2, -1.0f, C3, 0.75f, C4, 1.0f);
           });
    const QORRockParameters rock{f, 1, 7.0f, C0, C4};
    colors([&](const QORBatchGrid& g, Text3DRGB* out) { RockGrid(rock, g, out); },
           [&](float x, float y, float z) {
               return Rock(3, x, y, z, 1, 6.0f, 2.0f, 0.5f, 7.0f, C0, C4);
           });
    // Marble, rock and vein use turbulence values of 0, 1 and 2 in turn, so the grid forms meet
    // the flag both unset and set.
    const QORVeinParameters vein{f,    DirectionY, 2,
                                 0.5f, 10.0f,      {keys[0], keys[1], keys[2], keys[3], keys[4]}};
    colors([&](const QORBatchGrid& g, Text3DRGB* out) { VeinPatternGrid(vein, g, out); },
           [&](float x, float y, float z) {
               return VeinPattern(3, DirectionY, x, y, z, 2, 0.5f, 6.0f, 2.0f, 0.5f, 10.0f, C0,
                                  0.0f, C1, 0.25f, C2, -1.0f, C3, 0.75f, C4, 1.0f);
           });
    colors(
        [&](const QORBatchGrid& g, Text3DRGB* out) { VeinAlternateColorPatternGrid(vein, g, out); },
        [&](float x, float y, float z) {
            return VeinAlternateColorPattern(3, DirectionY, x, y, z, 2, 0.5f, 6.0f, 2.0f, 0.5f,
                                             10.0f, C0, 0.0f, C1, 0.25f, C2, -1.0f, C3, 0.75f, C4,
                                             1.0f);
        });
    const QORChessboardParameters tiles{
        1.5f, 1.0f, 0.1f, 0.1f, 0.5f, 0.0f, C0, {{C1, 0.0f}, {C2, 0.5f}, {C3, -1.0f}, {C4, 1.0f}}};
    colors([&](const QORBatchGrid& g, Text3DRGB* out) { ChessboardGrid(tiles, g, out); },
           [&](float x, float y, float) {
               return Chessboard(x, y, 1.5f, 1.0f, 0.1f, 0.1f, 0.5f, 0.0f, C0, C1, 0.0f, C2, 0.5f,
                                 C3, -1.0f, C4, 1.0f);
           });
}

// The path list is made at run time from what the machine offers, so the set of tests differs
// between processors, and a filter naming an absent path matches nothing.
INSTANTIATE_TEST_SUITE_P(EveryPath, BatchOnPath, testing::ValuesIn(Paths()), PathName);
// GoogleTest does not pass an instantiation on to a derived fixture, so LanesOnPath needs its own.
INSTANTIATE_TEST_SUITE_P(EveryPath, LanesOnPath, testing::ValuesIn(LanePaths()), PathName);

// ---- Paths ----------------------------------------------------------------------

// The list holds every path once, under a name of its own, plain first, and
// writes no more than it is given room for.
TEST(BatchPath, TheListNamesEachPathOnce)
{
    // With no room given, BatchPaths writes nothing and returns how many paths there are. The
    // vector gets one element more than that, and the second call is told of one less than its
    // size, so the last element must keep its BatchPathBest filler.
    std::vector<QORBatchPath> known(static_cast<std::size_t>(BatchPaths(nullptr, 0)) + 1,
                                    BatchPathBest);
    const int count = BatchPaths(known.data(), static_cast<int>(known.size()) - 1);
    ASSERT_EQ(static_cast<std::size_t>(count) + 1, known.size());
    EXPECT_EQ(known.back(), BatchPathBest);
    EXPECT_EQ(known.front(), BatchPathPlain);
    std::set<int> values;
    std::set<std::string> names;
    // The loop stops before the filler element. Inserting into a set reports false for a value
    // already there, which is how a repeated path or name is caught.
    for (std::size_t k = 0; k + 1 < known.size(); ++k) {
        EXPECT_TRUE(values.insert(known[k]).second) << "path " << known[k] << " listed twice";
        const std::string name = BatchPathName(known[k]);
        EXPECT_TRUE(name != "unknown" && name != "best" && names.insert(name).second) << name;
    }
    // With room for one path, the return value is still the full count, so a caller can tell that
    // its array was too small. The second element must stay untouched.
    QORBatchPath first[2] = {BatchPathBest, BatchPathBest};
    EXPECT_EQ(BatchPaths(first, 1), count);
    EXPECT_EQ(first[0], BatchPathPlain);
    EXPECT_EQ(first[1], BatchPathBest);
}

// The default is the last available path of the list, and each processor
// family runs only its own paths.
TEST(BatchPath, BestIsTheLastAvailablePathAndIsTheDefault)
{
    const std::vector<QORBatchPath> available = testing_support::AvailableBatchPaths();
    // Asking for BatchPathBest returns the concrete path chosen, and GetBatchPath then reports
    // that same path, not the request.
    const QORBatchPath best = SetBatchPath(BatchPathBest);
    EXPECT_EQ(best, available.back());
    EXPECT_EQ(GetBatchPath(), best);
    EXPECT_EQ(available.front(), BatchPathPlain);
#if defined(__x86_64__) || defined(_M_X64)
    EXPECT_FALSE(IsBatchPathAvailable(BatchPathNEON));
#elif defined(__aarch64__)
    // NEON belongs to the base of 64-bit ARM, so it can be expected here with no look at the
    // processor.
    EXPECT_TRUE(IsBatchPathAvailable(BatchPathNEON));
    EXPECT_FALSE(IsBatchPathAvailable(BatchPathAVX512VBMI));
    EXPECT_EQ(best, BatchPathNEON);
#endif
}

#if defined(__linux__) && defined(__x86_64__)
// The kernel lists avx2, avx512f, avx512bw and avx512vbmi among a processor's
// flags only where the processor has them and the kernel saves their
// registers: the same conditions the library's own probe reads from CPUID
// and XCR0.
TEST(BatchPath, WideLanesRunWhereTheKernelListsTheirFlags)
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    // rfind with position 0 tries only the start of the line, so a line such as "vmx flags" does
    // not match. The first processor's entry is used. If the file ends without a match, the
    // leftover line fails the assertion below.
    while (std::getline(cpuinfo, line) && line.rfind("flags", 0) != 0) {
    }
    ASSERT_EQ(line.rfind("flags", 0), 0u) << "no flags line in /proc/cpuinfo";
    // The text after the colon is split into whole words, so a flag counts only under its full
    // name and not as part of a longer one.
    std::istringstream words(line.substr(line.find(':') + 1));
    std::set<std::string> flags{std::istream_iterator<std::string>(words),
                                std::istream_iterator<std::string>()};
    EXPECT_EQ(IsBatchPathAvailable(BatchPathAVX2), flags.count("avx2") == 1);
    EXPECT_EQ(IsBatchPathAvailable(BatchPathAVX512), flags.count("avx512f") == 1);
    // A set holds each word at most once, so the three counts add up to 3 only when all three
    // flags are listed. The plain AVX-512 path asks for avx512f alone.
    EXPECT_EQ(IsBatchPathAvailable(BatchPathAVX512VBMI),
              flags.count("avx512f") + flags.count("avx512bw") + flags.count("avx512vbmi") == 3);
}
#endif

TEST(BatchPath, AnUnavailableOrUnknownPathChangesNothing)
{
    // The best path is put in force first, so that a refused request has a known path to leave in
    // place and return. The last line of the test sets it again, as no fixture does that here.
    const QORBatchPath best = SetBatchPath(BatchPathBest);
    EXPECT_FALSE(IsBatchPathAvailable(static_cast<QORBatchPath>(17)));
    EXPECT_EQ(SetBatchPath(static_cast<QORBatchPath>(17)), best);
    EXPECT_STREQ(BatchPathName(static_cast<QORBatchPath>(17)), "unknown");
    EXPECT_EQ(SetBatchPath(BatchPathPlain), BatchPathPlain);
    EXPECT_STREQ(BatchPathName(GetBatchPath()), "plain");
    EXPECT_EQ(SetBatchPath(BatchPathBest), best);
}

// Threads evaluating at once while another switches the path: every call
// finishes with the bits of the single-point functions, on whichever path.
TEST(BatchPath, ConcurrentCallsWhileThePathChangesGiveTheSameBits)
{
    const Points p = MakePoints(300, 18);
    const int n = static_cast<int>(p.x.size());
    const QORFractalParameters f{3, 6.0f, 2.0f, 0.5f};
    std::vector<float> expected(p.x.size());
    // The expected values are complete before a thread starts and are only read afterwards, so the
    // workers can share them without a lock.
    for (std::size_t k = 0; k < expected.size(); ++k)
        expected[k] = Fbm(3, p.x[k], p.y[k], p.z[k], 6.0f, 2.0f, 0.5f);
    std::atomic<bool> done{false};
    std::atomic<int> mismatches{0};
    // The switcher cycles through the paths without a pause until done is set, so a change can
    // fall at any moment of a worker's call.
    std::thread switcher([&] {
        const std::vector<QORBatchPath> paths = Paths();
        for (std::size_t i = 0; !done.load(); ++i)
            SetBatchPath(paths[i % paths.size()]);
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            // Each worker writes to its own buffer, and the atomic counter is the one thing they
            // all change. Four workers with 200 rounds of 300 points make 240,000 comparisons,
            // judged once at the end.
            std::vector<float> out(p.x.size());
            for (int round = 0; round < 200; ++round) {
                FbmBatch(f, p.x.data(), p.y.data(), p.z.data(), n, out.data());
                for (std::size_t k = 0; k < out.size(); ++k)
                    if (!SameFloat(expected[k], out[k])) ++mismatches;
            }
        });
    // The order matters. The workers are joined first so that switching goes on for as long as
    // they run, and done must be set before the switcher is joined, or that join would never
    // return. No early return may come before the joins, since destroying a joinable std::thread
    // ends the program.
    for (std::thread& w : workers)
        w.join();
    done = true;
    switcher.join();
    // The switcher can stop on any path of the list, so the best one is put back by hand for the
    // tests that follow.
    SetBatchPath(BatchPathBest);
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
