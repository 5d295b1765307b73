// The chessboard, inline, written once for every lane type: the single-point
// Chessboard runs it on PlainLanes, one point at a time, and the batch paths
// on their lanes (BatchImpl.h for the lane types).
//
// Each lane performs the steps in the order written, one float operation per
// parenthesised step; the branches of Floor, Mod, Smoothstep1 and MixRGB
// become selections with the same edge rules (one lane keeps the early
// returns and the table lookup, which cost it less), so every lane's bits
// are the single point's.
#pragma once

#include "shaders/BatchImpl.h"

namespace shading {
namespace batch {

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

// The batch form: whole groups of L::Size points in lanes, the last, partial
// group through a zero-padded copy. A group is evaluated in lanes where every
// tile coordinate lies within +-2^22, so that the floors and the tile sum
// stay far inside their limits; any other group goes through the plan's
// single-point steps, which have the rules for the rest.
template <class L>
QOR_LANES_FLATTEN inline void TilesKernel(const TilePlan& plan, const float* x, const float* y,
                                          int count, Text3DRGB* out)
{
    using F = typename L::F;
    using I = typename L::I;
    constexpr int N = L::Size;
    // |c| < 2^22 as |c * 2^9| < 2^31: the product is exact or overflows.
    const auto inner = [](F c) { return L::AllInLattice(c * F(512.0f)); };
    const auto anySum = [](I, I) { return true; };
    const auto group = [&](const float* gx, const float* gy, Text3DRGB* go) {
        ColorLanes<L> c;
        if (!TileColorOf<L>(plan, L::Load(gx), L::Load(gy), inner, anySum, c)) return false;
        StoreColors<L>(c, go);
        return true;
    };
    int k = 0;
    for (; k + N <= count; k += N)
        if (!group(x + k, y + k, out + k)) plan.scalar(plan, x + k, y + k, N, out + k);
    const int rest = count - k;
    if (rest <= 0) return;
    float px[N] = {}, py[N] = {};
    Text3DRGB po[N];
    for (int j = 0; j < rest; ++j) {
        px[j] = x[k + j];
        py[j] = y[k + j];
    }
    if (!group(px, py, po)) return plan.scalar(plan, x + k, y + k, rest, out + k);
    for (int j = 0; j < rest; ++j)
        out[k + j] = po[j];
}

QOR_LANES_END
