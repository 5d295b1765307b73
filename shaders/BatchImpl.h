// Batch evaluation, inline: the kernels of every lane path over a group of
// points at once, one point a lane, written once for every lane type. The
// noise and the octave loop are the templates of GradientNoiseImpl.h and
// FractalNoiseImpl.h, the band value that of VeinsImpl.h; this file adds the
// loops over groups, the fade, the ramp and the blend.
//
// A lane type L supplies what PlainLanes (GradientNoiseImpl.h) does.
// Batch.cpp instantiates the kernels with PlainLanes (whose noise and octave
// loop are the single-point functions themselves); BatchKernels.cpp with the
// SIMD lanes of each instruction set, in that set's lane namespace.
//
// A group is evaluated in lanes only where every coordinate it uses lies
// inside the 32-bit lattice (|c| < 2^31, not NaN); any other group is handed
// back whole to the caller's scalar function, which has the rules for NaN,
// infinite and off-lattice coordinates.
#pragma once

#include <type_traits>

#include "shaders/BatchPlansInternal.h"
#include "shaders/FractalNoiseImpl.h"
#include "shaders/GradientNoiseImpl.h"
#include "shaders/VeinsImpl.h"

QOR_LANES_BEGIN

using batch::BandPlan;
using batch::FadePlan;
using batch::FractalPlan;
using batch::Kernels;
using batch::NoisePlan;
using batch::RampPlan;

// ---- The noise in lanes -----------------------------------------------------

// The coordinates the noise of dimension D uses all lie inside the lattice.
template <class L, int D>
QOR_NOISE_INLINE bool InLattice(typename L::F x, typename L::F y, typename L::F z)
{
    if (D == 1) return L::AllInLattice(x);
    if (D == 2) return L::AllInLattice(x) && L::AllInLattice(y);
    if (D == 3) return L::AllInLattice(x) && L::AllInLattice(y) && L::AllInLattice(z);
    return true;
}

// The noise of dimension D of coordinates inside the lattice.
template <class L, int D>
QOR_NOISE_INLINE typename L::F LatticeNoise(typename L::F x, typename L::F y, typename L::F z)
{
    if (D == 1) return Noise1<L>(AxisOf<L>(x));
    if (D == 2) return Noise2<L>(AxisOf<L>(x), AxisOf<L>(y));
    if (D == 3) return Noise3<L>(AxisOf<L>(x), AxisOf<L>(y), AxisOf<L>(z));
    return typename L::F(0.0f);
}

// ---- Groups -----------------------------------------------------------------
//
// Each kernel is flattened: every call in it is inlined, whatever the
// optimisation level (sanitizer builds included), so that no helper of a
// SIMD library is left out of line in an instruction set's object under a
// name shared with another's.

// Runs group(x, y, z, out) over whole groups of L::Size points, and over the
// last, partial group through a zero-padded copy, so nothing is read or
// written past count. group returns false for a group it hands back; those
// points go through scalar(x, y, z, n, out).
template <class L, typename Group, typename Scalar>
inline void ForEachGroup(const float* x, const float* y, const float* z, int count, float* out,
                         Group group, Scalar scalar)
{
    constexpr int N = L::Size;
    int k = 0;
    for (; k + N <= count; k += N)
        if (!group(x + k, y + k, z + k, out + k)) scalar(x + k, y + k, z + k, N, out + k);
    const int rest = count - k;
    if (rest <= 0) return;
    float px[N] = {}, py[N] = {}, pz[N] = {}, po[N] = {};
    for (int j = 0; j < rest; ++j) {
        px[j] = x[k + j];
        py[j] = y[k + j];
        pz[j] = z[k + j];
    }
    if (!group(px, py, pz, po)) {
        scalar(x + k, y + k, z + k, rest, out + k);
        return;
    }
    for (int j = 0; j < rest; ++j)
        out[k + j] = po[j];
}

template <class L, int D>
inline void NoiseGroups(const NoisePlan& plan, const float* x, const float* y, const float* z,
                        int count, float* out)
{
    using F = typename L::F;
    // One lane: the single-point noise itself, which needs no group handed back.
    if constexpr (std::is_same<L, PlainLanes>::value) {
        for (int k = 0; k < count; ++k) {
            const float n = GNoiseOf<D>(x[k], y[k], z[k]);
            out[k] = plan.normalize ? (n + 1.0f) * 0.5f : n;
        }
        return;
    }
    ForEachGroup<L>(
        x, y, z, count, out,
        [&](const float* gx, const float* gy, const float* gz, float* go) {
            const F px = L::Load(gx), py = L::Load(gy), pz = L::Load(gz);
            if (!InLattice<L, D>(px, py, pz)) return false;
            F n = LatticeNoise<L, D>(px, py, pz);
            // NormalizeGNoise: (n + 1) * 0.5.
            if (plan.normalize) n = (n + F(1.0f)) * F(0.5f);
            L::Store(go, n);
            return true;
        },
        [&](const float* sx, const float* sy, const float* sz, int n, float* so) {
            plan.scalar(plan, sx, sy, sz, n, so);
        });
}

template <class L>
QOR_LANES_FLATTEN inline void NoiseKernel(const NoisePlan& plan, const float* x, const float* y,
                                          const float* z, int count, float* out)
{
    switch (plan.dimension) {
    case 1: return NoiseGroups<L, 1>(plan, x, y, z, count, out);
    case 2: return NoiseGroups<L, 2>(plan, x, y, z, count, out);
    default: return NoiseGroups<L, 3>(plan, x, y, z, count, out);
    }
}

// One octave's noise of a group, false where it leaves the lattice.
template <class L, int D> struct GroupNoise {
    using F = typename L::F;
    QOR_NOISE_INLINE bool operator()(F x, F y, F z, F& n) const
    {
        if (!InLattice<L, D>(x, y, z)) return false;
        n = LatticeNoise<L, D>(x, y, z);
        return true;
    }
};

// The octave loop of FractalNoiseImpl.h, a lane per point.
template <class L, int D, bool Turbulence>
inline void FractalGroups(const FractalPlan& plan, const float* x, const float* y, const float* z,
                          int count, float* out)
{
    using F = typename L::F;
    // One lane: the single-point sum itself, its octave plan made once a call.
    if constexpr (std::is_same<L, PlainLanes>::value) {
        for (int k = 0; k < count; ++k)
            out[k] = FractalPoint<D, Turbulence>(plan.sum, x[k], y[k], z[k]);
        return;
    }
    ForEachGroup<L>(
        x, y, z, count, out,
        [&](const float* gx, const float* gy, const float* gz, float* go) {
            F v;
            const bool inLattice = FractalOf<L, Turbulence>(
                plan.sum, GroupNoise<L, D>(), L::Load(gx), L::Load(gy), L::Load(gz), v);
            if (inLattice) L::Store(go, v);
            return inLattice;
        },
        [&](const float* sx, const float* sy, const float* sz, int n, float* so) {
            plan.scalar(plan, sx, sy, sz, n, so);
        });
}

template <class L, bool Turbulence>
QOR_LANES_FLATTEN inline void FractalKernelOf(const FractalPlan& plan, const float* x,
                                              const float* y, const float* z, int count, float* out)
{
    switch (plan.dimension) {
    case 1: return FractalGroups<L, 1, Turbulence>(plan, x, y, z, count, out);
    case 2: return FractalGroups<L, 2, Turbulence>(plan, x, y, z, count, out);
    case 3: return FractalGroups<L, 3, Turbulence>(plan, x, y, z, count, out);
    default: return FractalGroups<L, 0, Turbulence>(plan, x, y, z, count, out);
    }
}

template <class L>
QOR_LANES_FLATTEN inline void FractalKernel(const FractalPlan& plan, const float* x, const float* y,
                                            const float* z, int count, float* out)
{
    if (plan.sum.turbulence) return FractalKernelOf<L, true>(plan, x, y, z, count, out);
    FractalKernelOf<L, false>(plan, x, y, z, count, out);
}

// ---- Fade, ramp and blend ---------------------------------------------------

// Runs group(in, out) over groups of L::Size values, the last one through a
// zero-padded copy; out receives L::Size results of type T a group.
template <class L, typename T, typename Group>
inline void ForEachValueGroup(const float* in, int count, T* out, Group group)
{
    constexpr int N = L::Size;
    int k = 0;
    for (; k + N <= count; k += N)
        group(in + k, out + k);
    const int rest = count - k;
    if (rest <= 0) return;
    float pin[N] = {};
    T pout[N] = {};
    for (int j = 0; j < rest; ++j)
        pin[j] = in[k + j];
    group(pin, pout);
    for (int j = 0; j < rest; ++j)
        out[k + j] = pout[j];
}

template <class L>
QOR_LANES_FLATTEN inline void FadeKernel(const FadePlan& plan, float* values, int count)
{
    using F = typename L::F;
    ForEachValueGroup<L>(values, count, values, [&](const float* in, float* out) {
        const F v = L::Load(in);
        switch (plan.kind) {
        case FadePlan::One: L::Store(out, F(1.0f)); break;
        case FadePlan::Value: L::Store(out, v); break;
        case FadePlan::Zero: L::Store(out, F(0.0f)); break;
        case FadePlan::Blend: L::Store(out, (F(plan.keep) * v) + F(plan.add)); break;
        }
    });
}

template <class L> struct ColorLanes {
    typename L::F r, g, b;
};

template <class L>
inline ColorLanes<L> SelectColor(typename L::M m, const ColorLanes<L>& a, const ColorLanes<L>& b)
{
    return {L::Select(m, a.r, b.r), L::Select(m, a.g, b.g), L::Select(m, a.b, b.b)};
}

template <class L> inline ColorLanes<L> Splat(Text3DRGB c)
{
    using F = typename L::F;
    return {F(c.r), F(c.g), F(c.b)};
}

template <class L> inline void StoreColors(const ColorLanes<L>& c, Text3DRGB* out)
{
    float r[L::Size], g[L::Size], b[L::Size];
    L::Store(r, c.r);
    L::Store(g, c.g);
    L::Store(b, c.b);
    for (int k = 0; k < L::Size; ++k)
        out[k] = {r[k], g[k], b[k]};
}

// ComputeRampColor in lanes: each lane takes the colour of the first present
// key at or above x (the first key itself, or the blend from the key before
// it, ((delta * (x - p.position)) / span) + p.colour per channel), the last
// key's where none is, and the first key's for x outside 0..1 or NaN. Every
// pair's blend is computed in every lane and one is selected.
template <class L>
QOR_LANES_FLATTEN inline void RampKernel(const RampPlan& plan, const float* t, int count,
                                         Text3DRGB* out)
{
    using F = typename L::F;
    using M = typename L::M;
    ForEachValueGroup<L>(t, count, out, [&](const float* in, Text3DRGB* o) {
        const F x = L::Load(in);
        ColorLanes<L> c = Splat<L>(plan.color[plan.count - 1]);
        M found = F(1.0f) != F(1.0f);
        for (int j = 0; j < plan.count; ++j) {
            const M hit = L::AndNot(F(plan.position[j]) >= x, found);
            ColorLanes<L> v = Splat<L>(plan.color[j]);
            if (j > 0) {
                const F offset = x - F(plan.position[j - 1]);
                const F span(plan.span[j]);
                const Text3DRGB& p = plan.color[j - 1];
                const Text3DRGB& d = plan.delta[j];
                v = {L::Divide(F(d.r) * offset, span) + F(p.r),
                     L::Divide(F(d.g) * offset, span) + F(p.g),
                     L::Divide(F(d.b) * offset, span) + F(p.b)};
            }
            c = SelectColor<L>(hit, v, c);
            found = L::Or(found, hit);
        }
        const M below = x < F(0.0f);
        const M above = F(1.0f) < x;
        const M outside = L::Or(L::Or(below, above), L::IsNaN(x));
        StoreColors<L>(SelectColor<L>(outside, Splat<L>(plan.color[0]), c), o);
    });
}

template <class L>
QOR_LANES_FLATTEN inline void BlendKernel(Text3DRGB c0, Text3DRGB difference, const float* t,
                                          int count, Text3DRGB* out)
{
    using F = typename L::F;
    ForEachValueGroup<L>(t, count, out, [&](const float* in, Text3DRGB* o) {
        const F f = L::Load(in);
        StoreColors<L>({(F(difference.r) * f) + F(c0.r), (F(difference.g) * f) + F(c0.g),
                        (F(difference.b) * f) + F(c0.b)},
                       o);
    });
}

// ---- The vein band value ----------------------------------------------------

template <class L>
QOR_LANES_FLATTEN inline void BandKernel(const BandPlan& plan, const float* axis, int count,
                                         float* values)
{
    using F = typename L::F;
    constexpr int N = L::Size;
    const auto group = [&](const float* a, float* v) {
        bool inRange = true;
        const F band = BandValueOf<L>(L::Load(v), L::Load(a), plan.noiseWeight, inRange);
        if (inRange) L::Store(v, band);
        return inRange;
    };
    int k = 0;
    for (; k + N <= count; k += N)
        if (!group(axis + k, values + k)) plan.scalar(plan, axis + k, N, values + k);
    const int rest = count - k;
    if (rest <= 0) return;
    float pa[N] = {}, pv[N] = {};
    for (int j = 0; j < rest; ++j) {
        pa[j] = axis[k + j];
        pv[j] = values[k + j];
    }
    if (!group(pa, pv)) return plan.scalar(plan, axis + k, rest, values + k);
    for (int j = 0; j < rest; ++j)
        values[k + j] = pv[j];
}

// The chessboard's kernel, defined in ChessboardImpl.h, which every source
// that instantiates KernelsOf includes.
template <class L>
QOR_LANES_FLATTEN inline void TilesKernel(const batch::TilePlan&, const float* x, const float* y,
                                          int count, Text3DRGB* out);

template <class L>
inline constexpr Kernels KernelsOf{NoiseKernel<L>, FractalKernel<L>, FadeKernel<L>, RampKernel<L>,
                                   BlendKernel<L>, BandKernel<L>,    TilesKernel<L>};

QOR_LANES_END
