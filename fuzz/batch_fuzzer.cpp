// The batch functions on arbitrary float bit patterns: every result equals
// the single-point function's for the same arguments, bit for bit (any NaN
// for a NaN), on a lane path the input picks among those the machine runs,
// and nothing is written past the count.
#include <cstring>

#include "ShadingFuzz.h"
#include "shaders/QORMoxBatch.h"

namespace {

// Bounds the count in ReadPoints and sizes the result arrays, which have one slot more, so index
// count is in range even for a full batch of 40.
constexpr int kMostPoints = 40;

// Coordinates are kept as one array per axis, the form in which the batch functions take them.
// Entries from count on stay zero and are not compared.
struct Points {
    float x[kMostPoints], y[kMostPoints], z[kMostPoints];
    int count;
};

Points ReadPoints(FuzzInput& in)
{
    Points p{};
    // The remainder by 41 gives 0..40: a byte of 40 gives a full batch, 41 an empty one.
    p.count = in.Byte() % (kMostPoints + 1);
    for (int k = 0; k < p.count; ++k) {
        p.x[k] = in.Float();
        p.y[k] = in.Float();
        p.z[k] = in.Float();
    }
    return p;
}

// One byte and three floats, 13 bytes in all, read by separate statements so that the order of the
// fields in the input is fixed.
QORFractalParameters ReadFractal(FuzzInput& in)
{
    QORFractalParameters f{};
    f.dimension = in.Dimension();
    f.octaves = in.Float();
    f.lacunarity = in.Float();
    f.gain = in.Float();
    return f;
}

// Each key takes 16 bytes, three colour floats and then the position; a braced list is evaluated
// left to right, which keeps that order.
void ReadKeys(FuzzInput& in, ColorCursor* keys, int n)
{
    for (int k = 0; k < n; ++k)
        keys[k] = {Color(in), in.Float()};
}

// One slot past the count holds a marker that must survive the call.
constexpr float kMarker = 123.25f;

// Runs the batch once over all points, then calls the single-point function for each point and
// compares. With a count of 0 only the marker in out[0] is checked.
template <typename Batch, typename Single>
void CheckFloats(const Points& p, Batch batch, Single single)
{
    float out[kMostPoints + 1];
    // Has to be set before the batch call, as the check at the end looks for this value still in
    // place.
    out[p.count] = kMarker;
    batch(p.x, p.y, p.z, p.count, out);
    for (int k = 0; k < p.count; ++k) {
        const float want = single(p.x[k], p.y[k], p.z[k]);
        // The %a format prints floats in hexadecimal without rounding, so values that differ only
        // in the last bit can be told apart in the report.
        FUZZ_CHECK(SameBits(out[k], want), "point %d (%a, %a, %a): batch %a, single %a", k, p.x[k],
                   p.y[k], p.z[k], out[k], want);
    }
    FUZZ_CHECK(Bits(out[p.count]) == Bits(kMarker), "written past %d points", p.count);
}

template <typename Batch, typename Single>
void CheckColors(const Points& p, Batch batch, Single single)
{
    Text3DRGB out[kMostPoints + 1];
    out[p.count] = {kMarker, kMarker, kMarker};
    batch(p.x, p.y, p.z, p.count, out);
    for (int k = 0; k < p.count; ++k) {
        const Text3DRGB want = single(p.x[k], p.y[k], p.z[k]);
        FUZZ_CHECK(SameColor(out[k], want), "point %d (%a, %a, %a): batch (%a, %a, %a)", k, p.x[k],
                   p.y[k], p.z[k], out[k].r, out[k].g, out[k].b);
    }
    FUZZ_CHECK(Bits(out[p.count].r) == Bits(kMarker), "written past %d points", p.count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const int function = in.Byte() % 9;
    QORBatchPath paths[16];
    // The result is the divisor and the index bound of the next line, so it has to lie in 1..16.
    const int known = BatchPaths(paths, 16);
    const QORBatchPath path = paths[in.Byte() % known];
    // Set anew for each input, so the path in use does not depend on the input run before.
    SetBatchPath(IsBatchPathAvailable(path) ? path : BatchPathBest);
    const QORFractalParameters f = ReadFractal(in);
    const unsigned char flag = in.Byte();
    const int veinFlag = in.Int();
    const QORDirectionText3D direction = static_cast<QORDirectionText3D>(in.Int());
    const float noiseWeight = in.Float();
    const float fadeSize = in.Float();
    ColorCursor keys[5];
    ReadKeys(in, keys, 5);
    // Everything above is read whichever function is chosen, so the layout is the same for all
    // nine: 32 bytes up to the fade size, 80 for the five keys, the count at offset 112 and 12
    // bytes per point after it. An input of 112 bytes or fewer therefore has no points.
    const Points p = ReadPoints(in);
    const ColorCursor* k = keys;

    switch (function) {
    case 0:
        // The pack stands for the x, y and z arrays, the count and the output that CheckFloats
        // passes; the lambda puts the function's own parameters in front of them.
        CheckFloats(
            p, [&](auto... a) { GNoiseBatch(f.dimension, a...); },
            [&](float x, float y, float z) { return GNoise(f.dimension, x, y, z); });
        break;
    case 1:
        CheckFloats(
            p, [&](auto... a) { NormalizeGNoiseBatch(f.dimension, a...); },
            [&](float x, float y, float z) { return NormalizeGNoise(f.dimension, x, y, z); });
        break;
    case 2:
        CheckFloats(
            p, [&](auto... a) { FbmBatch(f, a...); },
            [&](float x, float y, float z) {
                return Fbm(f.dimension, x, y, z, f.octaves, f.lacunarity, f.gain);
            });
        break;
    case 3:
        CheckFloats(
            p, [&](auto... a) { TurbulenceBatch(f, a...); },
            [&](float x, float y, float z) {
                return Turbulence(f.dimension, x, y, z, f.octaves, f.lacunarity, f.gain);
            });
        break;
    case 4: {
        // The structure must carry the same values, in the same roles, as the flat argument list
        // of the single call below; otherwise the two would differ without a fault in either.
        const QORMarbleParameters m{f, flag, fadeSize, {k[0], k[1], k[2], k[3], k[4]}};
        CheckColors(
            p, [&](auto... a) { MarbleShaderBatch(m, a...); },
            [&](float x, float y, float z) {
                return MarbleShader(f.dimension, x, y, z, flag, f.octaves, f.lacunarity, f.gain,
                                    fadeSize, k[0].color, k[0].position, k[1].color, k[1].position,
                                    k[2].color, k[2].position, k[3].color, k[3].position,
                                    k[4].color, k[4].position);
            });
        break;
    }
    case 5: {
        const QORRockParameters r{f, flag, fadeSize, k[0].color, k[1].color};
        CheckColors(
            p, [&](auto... a) { RockBatch(r, a...); },
            [&](float x, float y, float z) {
                return Rock(f.dimension, x, y, z, flag, f.octaves, f.lacunarity, f.gain, fadeSize,
                            k[0].color, k[1].color);
            });
        break;
    }
    case 6:
    case 7: {
        const QORVeinParameters v{f,           direction, veinFlag,
                                  noiseWeight, fadeSize,  {k[0], k[1], k[2], k[3], k[4]}};
        // Both choices test the same condition, so a batch function is always compared with its
        // own single-point counterpart.
        const auto single = function == 6 ? VeinPattern : VeinAlternateColorPattern;
        const auto batch = function == 6 ? VeinPatternBatch : VeinAlternateColorPatternBatch;
        CheckColors(
            p, [&](auto... a) { batch(v, a...); },
            [&](float x, float y, float z) {
                return single(f.dimension, direction, x, y, z, veinFlag, noiseWeight, f.octaves,
                              f.lacunarity, f.gain, fadeSize, k[0].color, k[0].position, k[1].color,
                              k[1].position, k[2].color, k[2].position, k[3].color, k[3].position,
                              k[4].color, k[4].position);
            });
        break;
    }
    // Reached only by 8, the last remainder of the division by 9.
    default: {
        // The chessboard's six sizes are the fractal floats and the vein ones.
        const QORChessboardParameters c{
            f.octaves, f.lacunarity,  f.gain,     noiseWeight,
            fadeSize,  k[4].position, k[4].color, {k[0], k[1], k[2], k[3]}};
        // The chessboard has no z, so both lambdas name their parameters in order to drop it. The
        // z values are still read from the input, which keeps the layout common.
        CheckColors(
            p,
            [&](const float* x, const float* y, const float*, int n, Text3DRGB* out) {
                ChessboardBatch(c, x, y, n, out);
            },
            [&](float x, float y, float) {
                return Chessboard(x, y, c.tileSizeX, c.tileSizeY, c.edgeSizeX, c.edgeSizeY,
                                  c.rowShift, c.blur, c.edgeColor, k[0].color, k[0].position,
                                  k[1].color, k[1].position, k[2].color, k[2].position, k[3].color,
                                  k[3].position);
            });
        break;
    }
    }
    // A failed check aborts before this point, so returning means that every comparison held.
    return 0;
}
