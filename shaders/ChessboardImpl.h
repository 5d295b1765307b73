// The chessboard, inline, written once for every lane type: the single-point
// Chessboard runs it on PlainLanes, one point at a time, and the batch
// kernels (BatchImpl.h) on their lanes.
//
// Each lane performs the steps in the order written, one float operation per
// parenthesised step; the branches of Floor, Mod, Smoothstep1 and MixRGB
// become selections with the same edge rules (one lane keeps the early
// returns and the table lookup, which cost it less), so every lane's bits
// are the single point's.
#pragma once

#include "shaders/LanesImpl.h"

namespace shading {
namespace batch {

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

// Chessboard.cpp: the plan of one set of pattern parameters (in Chessboard's
// order), and the single-point colours of count points.
TilePlan MakeTilePlan(float tileSizeX, float tileSizeY, float edgeSizeX, float edgeSizeY,
                      float rowShift, float blur, Text3DRGB edgeColor, Text3DRGB tileColor1,
                      Text3DRGB tileColor2, float tilePosition2, Text3DRGB tileColor3,
                      float tilePosition3, Text3DRGB tileColor4, float tilePosition4);
void TileColors(const TilePlan& plan, const float* x, const float* y, int count, Text3DRGB* out);

} // namespace batch
} // namespace shading

QOR_LANES_BEGIN

using batch::TilePlan;

// Floor for coordinates inside its 32-bit range: the truncation, one less
// where that rose above c.
template <class L> QOR_NOISE_INLINE typename L::I FloorOf(typename L::F c)
{
    const typename L::I n = L::Truncate(c);
    return L::DecrementWhere(n, c < L::ToFloat(n));
}

// Mod(a, b) for b != 0 and a / b inside the 32-bit range.
template <class L> QOR_NOISE_INLINE typename L::F ModOf(typename L::F a, float b)
{
    using F = typename L::F;
    const F r = a - (L::ToFloat(L::Truncate(L::Divide(a, F(b)))) * F(b));
    return L::Select(r < F(0.0f), r + F(b), r);
}

// Smoothstep1(e0, e1, x): 0 where e0 > x, else 1 where x >= e1, else the
// Hermite weight of (x - e0) / (e1 - e0); NaN passes. One lane returns
// early, as the single-point primitive does, and skips the division.
template <class L> QOR_NOISE_INLINE typename L::F Smoothstep1Of(float e0, float e1, typename L::F x)
{
    using F = typename L::F;
    if constexpr (L::Size == 1) {
        if (F(e0) > x) return F(0.0f);
        if (x >= F(e1)) return F(1.0f);
    }
    const F t = L::Divide(x - F(e0), F(e1 - e0));
    return L::Select(F(e0) > x, F(0.0f), L::Select(x >= F(e1), F(1.0f), Smoothstep2(t)));
}

template <class L> QOR_NOISE_INLINE typename L::F PlainProfileOf(typename L::F f, float h)
{
    return Smoothstep1Of<L>(0.0f, h, f) - Smoothstep1Of<L>(1.0f - h, 1.0f, f);
}

// The ramp of the filtered profile: 1 - 2h for each whole period below t,
// plus max(0, frac - h). That term has no upper bound (it is not limited to
// 1 - 2h), so the ramp drops by h at each boundary and a window just past one
// can average below 0.
template <class L> QOR_NOISE_INLINE typename L::F RampOf(typename L::F t, float h)
{
    using F = typename L::F;
    const F n = L::ToFloat(FloorOf<L>(t));
    const F above = (t - n) - F(h);
    return L::Select(above > F(0.0f), above, F(0.0f)) + (F(1.0f - (h + h)) * n);
}

// The profile averaged over the window running forward from t; unclamped.
template <class L>
QOR_NOISE_INLINE typename L::F FilteredProfileOf(typename L::F t, float h, float w)
{
    using F = typename L::F;
    return L::Divide(RampOf<L>(F(w) + t, h) - RampOf<L>(t, h), F(w));
}

// MixRGB(c0, c1, t): c0 where t <= 0, c1 where t >= 1, the blend between.
// A NaN weight, which MixRGB would blend into NaN, takes c0 as well. One
// lane returns early, as MixRGB does.
template <class L>
QOR_NOISE_INLINE ColorLanes<L> MixOf(Text3DRGB c0, const ColorLanes<L>& c1, typename L::F t)
{
    using F = typename L::F;
    if constexpr (L::Size == 1) {
        if (!(t > F(0.0f))) return Splat<L>(c0);
        if (t >= F(1.0f)) return c1;
    }
    const F u = F(1.0f) - t;
    const ColorLanes<L> blend{(u * F(c0.r)) + (c1.r * t), (u * F(c0.g)) + (c1.g * t),
                              (u * F(c0.b)) + (c1.b * t)};
    return SelectColor<L>(t > F(0.0f), SelectColor<L>(t >= F(1.0f), c1, blend), Splat<L>(c0));
}

// The colour of every lane's point (x, y) under a plan that tiles. The caller
// states its limits: inRange(c) is true where every lane's tile coordinate c
// may be floored, and sumInRange(iu, iv) where every lane's tile sum
// iu + iv + 2 lies within +-2^24. Outside them nothing is computed past the
// check, and the result is false.
template <class L, typename InRange, typename SumInRange>
QOR_NOISE_INLINE bool TileColorOf(const TilePlan& p, typename L::F x, typename L::F y,
                                  InRange inRange, SumInRange sumInRange, ColorLanes<L>& out)
{
    using F = typename L::F;
    using I = typename L::I;
    const F u = L::Divide(x * F(10.0f), F(p.periodX));
    const F v = L::Divide(y * F(10.0f), F(p.periodY));
    if (!inRange(v)) return false;
    // Rows with an odd index are shifted, except exactly at their lower boundary.
    const F us = L::Select(ModOf<L>(v * F(0.5f), 1.0f) > F(0.5f), u + F(p.rowShift), u);
    if (!inRange(us)) return false;
    const I iu = FloorOf<L>(us);
    const I iv = FloorOf<L>(v);
    if (!sumInRange(iu, iv)) return false;

    F edgeX, edgeY;
    if (p.filtered) {
        edgeX = FilteredProfileOf<L>(us, p.hx, p.window);
        edgeY = FilteredProfileOf<L>(v, p.hy, p.window);
    } else {
        edgeX = PlainProfileOf<L>(us - L::ToFloat(iu), p.hx);
        edgeY = PlainProfileOf<L>(v - L::ToFloat(iv), p.hy);
    }

    // The tile sum's float is exact, so Mod gives an integer in
    // 0..count - 1: the table entry it names.
    const F index = ModOf<L>(L::ToFloat((iu + iv) + I(2)), static_cast<float>(p.count));
    ColorLanes<L> tile = Splat<L>(p.table[0]);
    if constexpr (L::Size == 1) {
        // One lane looks its entry up, as the single-point function does.
        tile = Splat<L>(p.table[L::Truncate(index)]);
    } else {
        for (int j = 1; j < p.count; ++j)
            tile = SelectColor<L>(index >= F(static_cast<float>(j)), Splat<L>(p.table[j]), tile);
    }

    out = MixOf<L>(p.edge, tile, edgeY * edgeX);
    return true;
}

QOR_LANES_END
