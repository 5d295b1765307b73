// The five-key colour ramp, inline, for the library's own sources.
// ColorRamp.cpp exports ComputeRampColor; the textures inline the same code.
//
// Bit-exact: each channel is interpolated in the order written (the
// multiplication before the division; no precomputed weight).
#pragma once

#include "shaders/ShadingMathImpl.h"

namespace shading {

inline constexpr int RampKeyCount = 5;

// A key is absent when its position is exactly -1; NaN and every other
// position count as present.
inline constexpr float AbsentPosition = -1.0f;
inline bool IsPresent(float position) { return position != AbsentPosition; }

inline constexpr Text3DRGB Black{0.0f, 0.0f, 0.0f};

// The two keys around x: q, the first present key whose position is at or
// above x (keys in array order; a NaN position never is), and p, the last
// present key before q. -1 where there is none; p is also the last present
// key of all when no key stops the search.
struct KeyPair {
    int p;
    int q;
};

// All five keys are visited whatever x is, with the indices chosen by
// selection rather than by an early exit: the key that stops the search
// depends on x, and a branch on it would be mispredicted on most samples.
inline KeyPair KeysAround(const ColorCursor* keys, float x)
{
    KeyPair pair{-1, -1};
    for (int k = 0; k < RampKeyCount; ++k) {
        const bool present = IsPresent(keys[k].position);
        const bool searching = pair.q < 0;
        const bool stops = present && keys[k].position >= x;
        pair.q = (searching && stops) ? k : pair.q;
        pair.p = (searching && present && !stops) ? k : pair.p;
    }
    return pair;
}

inline int FirstPresentKey(const ColorCursor* keys)
{
    for (int k = 0; k < RampKeyCount; ++k)
        if (IsPresent(keys[k].position)) return k;
    return -1;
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
    const int first = FirstPresentKey(keys);
    if (first < 0) return Black;
    if (x < 0.0f || x > 1.0f || x != x) return keys[first].color;
    const KeyPair pair = KeysAround(keys, x);
    // x at or below the first present position: no key below it.
    if (pair.q == first) return keys[first].color;
    // x above every present position: the last present key.
    if (pair.q < 0) return keys[pair.p].color;
    return InterpolateKeys(keys[pair.p], keys[pair.q], x);
}

} // namespace shading
