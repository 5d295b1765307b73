// Fractal sums of gradient noise, inline, for the library's own sources.
// FractalNoise.cpp exports Fbm and Turbulence; the textures inline the same
// code.
//
// Bit-exact: single precision, evaluated in the order written. Coordinates and
// amplitude are carried from octave to octave by one multiplication each,
// never by powers.
#pragma once

#include <cmath>

#include "shaders/GradientNoiseImpl.h"

namespace shading {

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

// What the octave loop leaves behind: the weighted noise sum and the
// normalising total (the amplitudes after each octave's update).
struct OctaveSum {
    float sum;
    float total;
};

// ceil(octaves) passes (at most kMaxOctaves); none for a count that is not
// above 0, NaN included. noise(x, y, z) is the gradient noise of one
// dimension; Turbulence sums its absolute value.
template <bool AbsoluteNoise, typename Noise>
inline OctaveSum SumOctavesOf(Noise noise, float x, float y, float z, float octaves,
                              float lacunarity, float gain)
{
    OctaveSum acc{0.0f, 0.0f};
    if (!(octaves > 0.0f)) return acc;
    float amplitude = 1.0f;
    int i = 0;
    do {
        float n = noise(x, y, z);
        if (AbsoluteNoise) n = std::fabs(n);
        acc.sum = acc.sum + (n * amplitude);
        i = i + 1;
        amplitude = amplitude * gain;
        x = x * lacunarity;
        y = y * lacunarity;
        z = z * lacunarity;
        acc.total = acc.total + amplitude;
    } while (octaves > ToFloat(i) && i < kMaxOctaves);
    return acc;
}

// GNoise(dimension, ...) octave by octave, with the dimension chosen once per
// call rather than once per octave: each loop then carries its own noise
// inline. A dimension outside 1..3 sums zeros, as GNoise gives them.
template <bool AbsoluteNoise>
inline OctaveSum SumOctaves(int dimension, float x, float y, float z, float octaves,
                            float lacunarity, float gain)
{
    switch (dimension) {
    case 1:
        return SumOctavesOf<AbsoluteNoise>([](float px, float, float) { return GNoise1(px); }, x, y,
                                           z, octaves, lacunarity, gain);
    case 2:
        return SumOctavesOf<AbsoluteNoise>(
            [](float px, float py, float) { return GNoise2(px, py); }, x, y, z, octaves, lacunarity,
            gain);
    case 3:
        return SumOctavesOf<AbsoluteNoise>(
            [](float px, float py, float pz) { return GNoise3(px, py, pz); }, x, y, z, octaves,
            lacunarity, gain);
    default:
        return SumOctavesOf<AbsoluteNoise>([](float, float, float) { return 0.0f; }, x, y, z,
                                           octaves, lacunarity, gain);
    }
}

inline float Fbm(int dimension, float x, float y, float z, float octaves, float lacunarity,
                 float gain)
{
    const OctaveSum o = SumOctaves<false>(dimension, x, y, z, octaves, lacunarity, gain);
    // A total of 0 covers both a loop that never ran and a gain of 0.
    if (o.total == 0.0f) return 0.0f;
    const float v = ((o.sum + o.sum) / std::sqrt(o.total)) + 0.5f;
    return Clamp(v, 0.0f, 1.0f);
}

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

inline float Turbulence(int dimension, float x, float y, float z, float octaves, float lacunarity,
                        float gain)
{
    const OctaveSum o = SumOctaves<true>(dimension, x, y, z, octaves, lacunarity, gain);
    // A loop that never ran leaves the total at 0 as well.
    if (o.total == 0.0f) return 0.0f;
    const float scaled = (TurbulenceScale(octaves) * o.sum) / std::sqrt(o.total);
    const float offset = kTurbulenceOffset - (gain * kTurbulenceOffsetPerGain);
    return Clamp(scaled + offset, 0.0f, 1.0f);
}

// The fractal sum a texture asks for: Turbulence or Fbm over the same
// arguments.
inline float FractalSum(bool turbulence, int dimension, float x, float y, float z, float octaves,
                        float lacunarity, float gain)
{
    if (turbulence) return Turbulence(dimension, x, y, z, octaves, lacunarity, gain);
    return Fbm(dimension, x, y, z, octaves, lacunarity, gain);
}

} // namespace shading
