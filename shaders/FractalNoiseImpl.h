// Fractal sums of gradient noise, inline, for the library's own sources: the
// octave loop and the finishing step of Fbm and Turbulence, written once over
// a lane type. FractalNoise.cpp exports Fbm and Turbulence through the
// one-lane instance; the textures inline it; the batch kernels instantiate the
// same templates with wider lanes.
//
// Bit-exact: single precision, evaluated in the order written. Coordinates and
// amplitude are carried from octave to octave by one multiplication each,
// never by powers.
#pragma once

#include <cmath>

#include "shaders/PointNoiseImpl.h"

namespace shading {

// What the octave count, lacunarity and gain fix for every point: ceil(octaves)
// passes (at most kMaxOctaves; none for a count that is not above 0, NaN
// included) and the finishing step
//   v = ((scale * sum) or (sum + sum)) / sqrt(total) + offset, clamped to 0..1,
// with total the sum of the amplitudes after each pass's update (a total of
// 0, no pass or a gain of 0, makes every result 0). A plain type outside the
// lane namespace: the batch plans of every instruction set carry it.
struct Octaves {
    bool turbulence;
    int passes;
    float lacunarity;
    float gain;
    float scale;  // Turbulence: its octave scale
    float offset; // Fbm: 0.5; Turbulence: its gain offset
    // The same for every point, so summed once a call: the amplitudes'
    // total, in the loop's order, and its square root.
    float total;
    float root;
};

} // namespace shading

QOR_LANES_BEGIN

// The most octaves one call sums. Without a cap a count beyond the 32-bit
// counter would never end the loop; with it every float count, +inf included,
// costs at most 1024 noise evaluations (well under a millisecond). Counts up to
// the cap run exactly as asked. Beyond it nothing a user could see changes:
// for |gain| <= 0.98 the amplitude of octave 1024 is below 0.98^1024 < 2^-29
// and the whole remaining tail below 2^-24 of the first octave, far below one
// step of an 8-bit colour channel; for |gain| <= 0.9 the amplitude has sunk to
// a few subnormal units (0.9^1024 < 2^-155). For |lacunarity| >= 1.1 nonzero
// coordinates have left the float range (1.1^1024 > 2^140) and lie on lattice
// planes, where the noise adds nothing.
inline constexpr int kMaxOctaves = 1024;

// Empirical rescaling of Turbulence: a scale of 4.1 at two octaves that falls
// by 1/6 per octave, and an offset that grows with the gain.
inline constexpr float kTurbulenceScaleAtTwoOctaves = 4.1f;     // 4.099999904632568359375
inline constexpr float kTurbulenceScalePerOctave = 0.16666667f; // 0.16666667163372039794921875
inline constexpr float kTurbulenceOffset = -0.2f;               // -0.20000000298023223876953125
inline constexpr float kTurbulenceOffsetPerGain = 0.2f;         // 0.20000000298023223876953125

// The scale uses the float count itself, so a fractional count moves it
// continuously while the loop count moves in whole octaves.
inline float TurbulenceScale(float octaves)
{
    return kTurbulenceScaleAtTwoOctaves - ((octaves - 2.0f) * kTurbulenceScalePerOctave);
}

inline Octaves MakeOctaves(bool turbulence, float octaves, float lacunarity, float gain)
{
    // The loop "one more pass while octaves > passes", as an integer: below
    // the cap, ceil(octaves) by truncation and one more where that fell short.
    int passes = 0;
    if (octaves >= static_cast<float>(kMaxOctaves))
        passes = kMaxOctaves;
    else if (octaves > 0.0f) {
        const int whole = static_cast<int>(octaves);
        passes = whole + static_cast<int>(ToFloat(whole) < octaves);
    }
    const float offset = turbulence ? kTurbulenceOffset - (gain * kTurbulenceOffsetPerGain) : 0.5f;
    float amplitude = 1.0f;
    float total = 0.0f;
    for (int pass = 0; pass < passes; ++pass) {
        amplitude = amplitude * gain;
        total = total + amplitude;
    }
    return {turbulence, passes, lacunarity,      gain, TurbulenceScale(octaves),
            offset,     total,  std::sqrt(total)};
}

// Clamp(v, 0, 1) in every lane: 0 where 0 > v, else 1 where 1 < v, else v
// (NaN passes).
template <class L> QOR_NOISE_INLINE typename L::F ClampUnit(typename L::F v)
{
    using F = typename L::F;
    return L::Select(F(0.0f) > v, F(0.0f), L::Select(F(1.0f) < v, F(1.0f), v));
}

// The octave loop, a lane per point. noise(x, y, z, n) sets the noise of one
// octave's coordinates and returns false where it cannot (a batch group that
// left the lattice, handed back whole); the amplitude is the same for every
// lane, so it stays one float. Sets the finished value and returns true.
// Turbulence is o.turbulence, fixed at compile time for the loop's sake.
template <class L, bool Turbulence, typename Noise>
QOR_NOISE_INLINE bool FractalOf(const Octaves& o, Noise noise, typename L::F x, typename L::F y,
                                typename L::F z, typename L::F& result)
{
    using F = typename L::F;
    const F lacunarity(o.lacunarity);
    F sum(0.0f);
    float amplitude = 1.0f;
    for (int pass = 0; pass < o.passes; ++pass) {
        F n;
        if (!noise(x, y, z, n)) return false;
        if (Turbulence) n = L::Abs(n);
        sum = sum + (n * F(amplitude));
        amplitude = amplitude * o.gain;
        x = x * lacunarity;
        y = y * lacunarity;
        z = z * lacunarity;
    }
    if (o.total == 0.0f) {
        result = F(0.0f);
        return true;
    }
    const F scaled = Turbulence ? F(o.scale) * sum : sum + sum;
    result = ClampUnit<L>(L::Divide(scaled, F(o.root)) + F(o.offset));
    return true;
}

// The single-point sum: the one-lane instance, with the dimension chosen once
// per call rather than once per octave. A dimension outside 1..3 sums zeros.
// (A function object rather than a lambda, so that it is inlined for sure.)
template <int D> struct PointNoise {
    QOR_NOISE_INLINE bool operator()(float x, float y, float z, float& n) const
    {
        n = GNoiseOf<D>(x, y, z);
        return true;
    }
};

template <int D, bool Turbulence>
inline float FractalPoint(const Octaves& o, float x, float y, float z)
{
    float v = 0.0f;
    FractalOf<PlainLanes, Turbulence>(o, PointNoise<D>(), x, y, z, v);
    return v;
}

struct FractalSumAt {
    const Octaves& o;
    float x, y, z;
    template <int D> QOR_NOISE_INLINE float operator()(AxisCount<D>) const
    {
        return o.turbulence ? FractalPoint<D, true>(o, x, y, z)
                            : FractalPoint<D, false>(o, x, y, z);
    }
};

inline float FractalSum(const Octaves& o, int dimension, float x, float y, float z)
{
    return WithAxisCount(dimension, FractalSumAt{o, x, y, z});
}

// The fractal sum a texture asks for: Turbulence or Fbm over the same
// arguments.
inline float FractalSum(bool turbulence, int dimension, float x, float y, float z, float octaves,
                        float lacunarity, float gain)
{
    return FractalSum(MakeOctaves(turbulence, octaves, lacunarity, gain), dimension, x, y, z);
}

inline float Fbm(int dimension, float x, float y, float z, float octaves, float lacunarity,
                 float gain)
{
    return FractalSum(false, dimension, x, y, z, octaves, lacunarity, gain);
}

inline float Turbulence(int dimension, float x, float y, float z, float octaves, float lacunarity,
                        float gain)
{
    return FractalSum(true, dimension, x, y, z, octaves, lacunarity, gain);
}

QOR_LANES_END
