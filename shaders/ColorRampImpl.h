// The five-key colour ramp, inline, for the library's own sources.
// ColorRamp.cpp exports ComputeRampColor; the textures inline the same code.
//
// Bit-exact: each channel is interpolated in the order written (the
// multiplication before the division; no precomputed weight).
#pragma once

#include "shaders/ShadingMathImpl.h"

namespace shading {

inline constexpr int kRampKeyCount = 5;

inline constexpr Text3DRGB kBlack{0.0f, 0.0f, 0.0f};

// The lowest and the highest set bit of a five-bit key mask; -1 for none.
struct KeyBitTables {
    signed char lowest[32];
    signed char highest[32];
};

constexpr KeyBitTables MakeKeyBitTables()
{
    KeyBitTables t{};
    for (int mask = 0; mask < 32; ++mask) {
        t.lowest[mask] = -1;
        t.highest[mask] = -1;
        for (int k = kRampKeyCount - 1; k >= 0; --k)
            if (mask & (1 << k)) t.lowest[mask] = static_cast<signed char>(k);
        for (int k = 0; k < kRampKeyCount; ++k)
            if (mask & (1 << k)) t.highest[mask] = static_cast<signed char>(k);
    }
    return t;
}

inline constexpr KeyBitTables kKeyBits = MakeKeyBitTables();

// Bit k set for key k: the present keys, and the present keys whose position
// is at or above x (a NaN position never is).
struct KeyMasks {
    unsigned present;
    unsigned atOrAbove;
};

// One key's bit k in both masks. The tests are combined with & rather than
// &&, which would branch again.
inline void TestKey(KeyMasks& m, const ColorCursor& key, float x, int k)
{
    const bool present = IsPresent(key.position);
    const bool atOrAbove = key.position >= x;
    m.present |= static_cast<unsigned>(present) << k;
    m.atOrAbove |= static_cast<unsigned>(present & atOrAbove) << k;
}

// All five keys are tested whatever x is: the key that would end a search
// from the front depends on x, and a branch on it would be mispredicted on
// most samples. Written out key by key, so that every shift is a constant.
inline KeyMasks TestKeys(const ColorCursor* keys, float x)
{
    static_assert(kRampKeyCount == 5, "one test per key");
    KeyMasks m{0u, 0u};
    TestKey(m, keys[0], x, 0);
    TestKey(m, keys[1], x, 1);
    TestKey(m, keys[2], x, 2);
    TestKey(m, keys[3], x, 3);
    TestKey(m, keys[4], x, 4);
    return m;
}

// The present key below the pair: the last present key before the first one
// at or above x, or the last present key of all when none is.
inline int KeyBelow(const KeyMasks& m)
{
    // The bits below the lowest set bit of atOrAbove; all of them when none.
    const unsigned before = (m.atOrAbove & (0u - m.atOrAbove)) - 1u;
    return kKeyBits.highest[m.present & before & 31u];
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
inline Text3DRGB ComputeRampColor(float x, const ColorCursor* keys)
{
    const KeyMasks m = TestKeys(keys, x);
    if (m.present == 0u) return kBlack;
    const int first = kKeyBits.lowest[m.present];
    if (x < 0.0f || x > 1.0f || x != x) return keys[first].color;
    const int above = kKeyBits.lowest[m.atOrAbove];
    // x at or below the first present position: no key below it.
    if (above == first) return keys[first].color;
    const int below = KeyBelow(m);
    // x above every present position: the last present key.
    if (above < 0) return keys[below].color;
    return InterpolateKeys(keys[below], keys[above], x);
}

} // namespace shading
