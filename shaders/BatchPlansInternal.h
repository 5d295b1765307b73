// What a batch call fixes before its points are evaluated, and the table of
// kernels each lane path provides. Plain types only, outside the lane
// namespace: the dispatch (Batch.cpp) and the kernels of every instruction set
// (BatchKernels.cpp) share them. The ramp's and the chessboard's plans live
// with their arithmetic (ColorRampImpl.h, ChessboardImpl.h).
#pragma once

#include "shaders/ChessboardImpl.h"
#include "shaders/ColorRampImpl.h"
#include "shaders/FractalNoiseImpl.h"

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

// VeinPattern's band value from the fractal sum n (values[k] on entry) and
// the coordinate across the bands (axis[k], before its magnitude is taken).
struct BandPlan {
    float noiseWeight;
    // The single-point steps, for groups whose turn count leaves 0..2^31.
    void (*scalar)(const BandPlan&, const float* axis, int count, float* values);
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
