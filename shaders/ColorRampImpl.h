// The five-key colour ramp, inline, for the library's own sources.
// ColorRamp.cpp exports ComputeRampColor; the textures inline the same code.
//
// Bit-exact: each channel is interpolated in the order written (the
// multiplication before the division; no precomputed weight).
#pragma once

#include <cstdint>
#include <cstring>

#include "shaders/ShadingMathImpl.h"

QOR_LANES_BEGIN

inline constexpr int kRampKeyCount = 5;

inline constexpr Text3DRGB kBlack{0.0f, 0.0f, 0.0f};

// c ? a : b per channel, chosen on the bit patterns with an integer select,
// so that the compiler has no reason to branch; both are computed before.
inline float SelectBits(bool c, float a, float b)
{
    std::uint32_t ba, bb;
    std::memcpy(&ba, &a, sizeof ba);
    std::memcpy(&bb, &b, sizeof bb);
    const std::uint32_t r = c ? ba : bb;
    float v;
    std::memcpy(&v, &r, sizeof v);
    return v;
}

inline Text3DRGB SelectBits(bool c, const Text3DRGB& a, const Text3DRGB& b)
{
    return {SelectBits(c, a.r, b.r), SelectBits(c, a.g, b.g), SelectBits(c, a.b, b.b)};
}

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
// Inlined into every texture, which saves 2% of a single-point MarbleShader.
QOR_NOISE_INLINE Text3DRGB ComputeRampColor(float x, const ColorCursor* keys)
{
    // The present keys, compacted in array order: each key is copied to the
    // next slot and the slot kept where it is present, without a branch.
    ColorCursor present[kRampKeyCount] = {};
    int count = 0;
    for (int k = 0; k < kRampKeyCount; ++k) {
        present[count] = keys[k];
        count += static_cast<int>(IsPresent(keys[k].position));
    }
    if (count == 0) return kBlack;
    if (x < 0.0f || x > 1.0f || x != x) return present[0].color;
    // The first present key at or above x (a NaN position never is), count if
    // none: chosen by selection, since which key it is is as good as random
    // from one point to the next, and a branch per key would be mispredicted.
    int j = count;
    for (int k = count - 1; k >= 0; --k)
        j = present[k].position >= x ? k : j;
    // The blend between the keys around j, computed for every j (at the ends,
    // between a key and itself or its neighbour, and then not used).
    const int lower = j > 0 ? j - 1 : 0;
    const int upper = j < count ? j : count - 1;
    const Text3DRGB blend = InterpolateKeys(present[lower], present[upper], x);
    // At or below the first key its colour, above every key the last one's.
    const Text3DRGB& end = present[j == 0 ? 0 : count - 1].color;
    return SelectBits(j > 0 && j < count, blend, end);
}

QOR_LANES_END
