// The five-key colour ramp, inline, for the library's own sources.
// ColorRamp.cpp exports ComputeRampColor; the textures inline the same code.
//
// Bit-exact: each channel is interpolated in the order written (the
// multiplication before the division; no precomputed weight).
#pragma once

#include "shaders/ShadingMathImpl.h"

QOR_LANES_BEGIN

inline constexpr int kRampKeyCount = 5;

inline constexpr Text3DRGB kBlack{0.0f, 0.0f, 0.0f};

inline float RampChannel(float from, float to, float offset, float span)
{
    return (((to - from) * offset) / span) + from;
}

// Linear blend from p to q at x, for p.position < x <= q.position.
inline Text3DRGB InterpolateKeys(const ColorCursor& p, const ColorCursor& q, float x)
{
    const float span = q.position - p.position;
    const float offset = x - p.position;
    return {RampChannel(p.color.r, q.color.r, offset, span),
            RampChannel(p.color.g, q.color.g, offset, span),
            RampChannel(p.color.b, q.color.b, offset, span)};
}

// The colour at x of the ramp that the five keys define, blending linearly
// between the two present keys around x. Keys are used in array order; none
// is sorted. Where the blend has no pair of keys:
//   - no present key: black, for every x;
//   - x below 0 or above 1, and a NaN x (which no key would stop): the first
//     present key's colour;
//   - x at or below the first present key's position: that key's colour;
//   - x above every present position: the last present key's colour.
inline Text3DRGB ComputeRampColor(float x, const ColorCursor* keys)
{
    // The present keys, compacted in array order.
    ColorCursor present[kRampKeyCount] = {};
    int count = 0;
    for (int k = 0; k < kRampKeyCount; ++k)
        if (IsPresent(keys[k].position)) present[count++] = keys[k];
    if (count == 0) return kBlack;
    if (x < 0.0f || x > 1.0f || x != x) return present[0].color;
    // The first present key at or above x (a NaN position never is).
    int j = 0;
    while (j < count && !(present[j].position >= x))
        ++j;
    if (j == 0) return present[0].color;
    if (j == count) return present[count - 1].color;
    return InterpolateKeys(present[j - 1], present[j], x);
}

QOR_LANES_END
