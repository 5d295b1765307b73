// The five-key colour ramp, inline, for the library's own sources, written
// once for one lane and for many: ColorRamp.cpp exports ComputeRampColor, the
// textures inline it, and the batch kernels run the same RampColorOf.
//
// Bit-exact: each channel is interpolated in the order written (the
// multiplication before the division; no precomputed weight).
#pragma once

#include <cstdint>
#include <cstring>

#include "shaders/LanesImpl.h"

namespace shading {
namespace batch {

// A ramp's present keys, compacted in array order.
struct PresentKeys {
    ColorCursor key[5] = {};
    int count;
};

// The batch's ramp: the present keys, with each key's colour difference to
// and span from the key before it.
struct RampPlan {
    PresentKeys present;
    Text3DRGB delta[5]; // key[j].color - key[j - 1].color, j >= 1
    float span[5];      // key[j].position - key[j - 1].position, j >= 1
};

} // namespace batch
} // namespace shading

QOR_LANES_BEGIN

inline constexpr int kRampKeyCount = 5;

inline constexpr Text3DRGB kBlack{0.0f, 0.0f, 0.0f};

// SelectBits per channel.
inline Text3DRGB SelectBits(bool c, const Text3DRGB& a, const Text3DRGB& b)
{
    return {SelectBits(c, a.r, b.r), SelectBits(c, a.g, b.g), SelectBits(c, a.b, b.b)};
}

// The blend toward a key from the key before it at x: ((delta * (x - from's
// position)) / span) + from's colour per channel, the multiplication before
// the division and no weight precomputed.
template <class L>
QOR_NOISE_INLINE ColorLanes<L> KeyBlend(Text3DRGB from, float fromPosition, Text3DRGB delta,
                                        float span, typename L::F x)
{
    using F = typename L::F;
    const F offset = x - F(fromPosition);
    const F s(span);
    return {L::Divide(F(delta.r) * offset, s) + F(from.r),
            L::Divide(F(delta.g) * offset, s) + F(from.g),
            L::Divide(F(delta.b) * offset, s) + F(from.b)};
}

inline Text3DRGB Difference(Text3DRGB a, Text3DRGB b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }

// The colour at x of the ramp of the plan's keys (count > 0), blending
// linearly between the two present keys around x. Where the blend has no
// pair of keys:
//   - x below 0 or above 1, and a NaN x (which no key would stop): the first
//     present key's colour;
//   - x at or below the first present key's position: that key's colour;
//   - x above every present position: the last present key's colour.
// Many lanes compute every pair's blend and select one, with the plan's
// delta and span; one lane finds its key first and blends once, taking the
// same differences from the colours and positions (delta and span unread).
template <class L>
QOR_NOISE_INLINE ColorLanes<L> RampColorOf(const batch::PresentKeys& present,
                                           const Text3DRGB* delta, const float* span,
                                           typename L::F x)
{
    using F = typename L::F;
    using M = typename L::M;
    const int count = present.count;
    const ColorCursor* key = present.key;
    if constexpr (L::Size == 1) {
        if (x < 0.0f || x > 1.0f || x != x) return Splat<L>(key[0].color);
        // The first present key at or above x (a NaN position never is),
        // count if none: chosen by selection, since which key it is is as
        // good as random from one point to the next, and a branch per key
        // would be mispredicted.
        int j = count;
        for (int k = count - 1; k >= 0; --k)
            j = key[k].position >= x ? k : j;
        // The blend between the keys around j, computed for every j (at the
        // ends, between a key and itself or its neighbour, and then not used).
        const int lower = j > 0 ? j - 1 : 0;
        const int upper = j < count ? j : count - 1;
        const ColorCursor& p = key[lower];
        const ColorCursor& q = key[upper];
        const ColorLanes<L> blend = KeyBlend<L>(p.color, p.position, Difference(q.color, p.color),
                                                q.position - p.position, x);
        // At or below the first key its colour, above every key the last one's.
        const Text3DRGB& end = key[j == 0 ? 0 : count - 1].color;
        const Text3DRGB c = SelectBits(j > 0 && j < count, {blend.r, blend.g, blend.b}, end);
        return {c.r, c.g, c.b};
    } else {
        ColorLanes<L> c = Splat<L>(key[count - 1].color);
        M found = F(1.0f) != F(1.0f);
        for (int j = 0; j < count; ++j) {
            const M hit = L::AndNot(F(key[j].position) >= x, found);
            const ColorLanes<L> v =
                j == 0 ? Splat<L>(key[0].color)
                       : KeyBlend<L>(key[j - 1].color, key[j - 1].position, delta[j], span[j], x);
            c = SelectColor<L>(hit, v, c);
            found = L::Or(found, hit);
        }
        const M outside = L::Or(L::Or(x < F(0.0f), F(1.0f) < x), L::IsNaN(x));
        return SelectColor<L>(outside, Splat<L>(key[0].color), c);
    }
}

// ComputeRampColor: the ramp that the five keys define, used in array order
// (none is sorted); black where no key is present. Inlined into every
// texture, which saves 2% of a single-point MarbleShader.
QOR_NOISE_INLINE Text3DRGB ComputeRampColor(float x, const ColorCursor* keys)
{
    // The present keys, compacted in array order: each key is copied to the
    // next slot and the slot kept where it is present, without a branch.
    batch::PresentKeys present;
    int count = 0;
    for (int k = 0; k < kRampKeyCount; ++k) {
        present.key[count] = keys[k];
        count += static_cast<int>(IsPresent(keys[k].position));
    }
    if (count == 0) return kBlack;
    present.count = count;
    const ColorLanes<PlainLanes> c = RampColorOf<PlainLanes>(present, nullptr, nullptr, x);
    return {c.r, c.g, c.b};
}

QOR_LANES_END
