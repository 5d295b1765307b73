// What a batch call fixes before its points are evaluated, and the table of
// kernels each lane path provides. Plain types only, outside the lane
// namespace: the dispatch (Batch.cpp) and the kernels of every instruction set
// (BatchKernels.cpp) share them.
#pragma once

#include "shaders/FractalNoiseImpl.h"
#include "shaders/QORMoxBatch.h"

namespace shading {
namespace batch {

struct NoisePlan {
    int dimension; // 1..3
    bool normalize;
    // The single-point function for groups that leave the lattice.
    void (*scalar)(const NoisePlan&, const float* x, const float* y, const float* z, int count,
                   float* out);
};

struct FractalPlan {
    int dimension; // any: outside 1..3 every octave is 0
    Octaves sum;
    void (*scalar)(const FractalPlan&, const float* x, const float* y, const float* z, int count,
                   float* out);
};

// Fadeout(v, 0, 1, fadeSize), whose weight w / s = 1 / fadeSize is fixed
// for the call: 1, v itself, 0, or MixFloat's blend ((1 - t) * v) + (0 * t).
struct FadePlan {
    enum Kind { One, Value, Zero, Blend } kind;
    float keep; // 1 - t
    float add;  // 0 * t
};

// A ramp's present keys, compacted in array order, with each key's colour
// difference to and span from the key before it.
struct RampPlan {
    int count;
    float position[5];
    Text3DRGB color[5];
    Text3DRGB delta[5]; // color[j] - color[j - 1], j >= 1
    float span[5];      // position[j] - position[j - 1], j >= 1
};

// VeinPattern's band value from the fractal sum n (values[k] on entry) and
// the coordinate across the bands (axis[k], before its magnitude is taken).
struct BandPlan {
    float noiseWeight;
    // The single-point steps, for groups whose turn count leaves 0..2^31.
    void (*scalar)(const BandPlan&, const float* axis, int count, float* values);
};

// What a chessboard call fixes: the tile periods (edge size + tile size), the
// edge fractions, the profile, and the table of present tile colours.
struct TilePlan {
    // Both period sums are positive or +inf (not NaN). Sums that are zero or
    // negative tile nothing: the edge colour everywhere.
    bool tiles;
    float periodX, periodY;
    float hx, hy; // (edgeSize * 0.5) / period
    float rowShift;
    bool filtered; // blur > 0
    float window;  // the smaller of blur and 0.5, when filtered
    Text3DRGB edge;
    Text3DRGB table[4];
    int count; // 1..4
    // The single-point steps, for lane groups outside the lanes' range.
    void (*scalar)(const TilePlan&, const float* x, const float* y, int count, Text3DRGB* out);
};

// One set of kernels per lane path. noise and fractal evaluate count points
// of x, y, z into out, every group in lanes or, off the lattice, through the
// plan's scalar function; the others map count values in place or to colours.
struct Kernels {
    void (*noise)(const NoisePlan&, const float* x, const float* y, const float* z, int count,
                  float* out);
    void (*fractal)(const FractalPlan&, const float* x, const float* y, const float* z, int count,
                    float* out);
    void (*fade)(const FadePlan&, float* values, int count);
    void (*ramp)(const RampPlan&, const float* t, int count, Text3DRGB* out);
    // Rock's blend: ((c1 - c0) * t) + c0 per channel, c1 - c0 given.
    void (*blend)(Text3DRGB c0, Text3DRGB difference, const float* t, int count, Text3DRGB* out);
    void (*band)(const BandPlan&, const float* axis, int count, float* values);
    void (*tiles)(const TilePlan&, const float* x, const float* y, int count, Text3DRGB* out);
};

} // namespace batch
} // namespace shading
