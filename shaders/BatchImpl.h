// Batch evaluation, inline: the kernels of every lane path over a group of
// points at once, one point a lane, written once for every lane type. The
// noise and the octave loop are the templates of GradientNoiseImpl.h and
// FractalNoiseImpl.h, the ramp that of ColorRampImpl.h, the band value that
// of VeinsImpl.h, the chessboard that of ChessboardImpl.h; this file adds the
// fade and the blend, and runs each over the groups of LanesImpl.h.
//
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
#include "shaders/ChessboardImpl.h"
#include "shaders/ColorRampImpl.h"
#include "shaders/FractalNoiseImpl.h"
#include "shaders/VeinsImpl.h"

QOR_LANES_BEGIN

using batch::BandPlan;
using batch::FadePlan;
using batch::FractalPlan;
using batch::Kernels;
using batch::NoisePlan;
using batch::RampPlan;
using batch::TilePlan;

// Each kernel is flattened: every call in it is inlined, whatever the
// optimisation level (sanitizer builds included), so that no helper of a
// SIMD library is left out of line in an instruction set's object under a
// name shared with another's.

// ---- Noise and fractal sums -------------------------------------------------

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
        count,
        [&](const float* gx, const float* gy, const float* gz, float* go) {
            const F px = L::Load(gx), py = L::Load(gy), pz = L::Load(gz);
            if (!InLattice<L, D>(px, py, pz)) return false;
            F n = LatticeNoise<L, D>(px, py, pz);
            // NormalizeGNoise: (n + 1) * 0.5.
            if (plan.normalize) n = (n + F(1.0f)) * F(0.5f);
            L::Store(go, n);
            return true;
        },
        [&](int k, int n) { plan.scalar(plan, x + k, y + k, z + k, n, out + k); }, out, x, y, z);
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
        count,
        [&](const float* gx, const float* gy, const float* gz, float* go) {
            F v;
            const bool inLattice = FractalOf<L, Turbulence>(
                plan.sum, GroupNoise<L, D>(), L::Load(gx), L::Load(gy), L::Load(gz), v);
            if (inLattice) L::Store(go, v);
            return inLattice;
        },
        [&](int k, int n) { plan.scalar(plan, x + k, y + k, z + k, n, out + k); }, out, x, y, z);
}

// The groups of a plan of either kind for its dimension as an axis count, a
// function object (whose call is inlined for sure) behind the one switch.
template <class L, int D>
QOR_NOISE_INLINE void Groups(const NoisePlan& plan, const float* x, const float* y, const float* z,
                             int count, float* out)
{
    NoiseGroups<L, D>(plan, x, y, z, count, out);
}

template <class L, int D>
QOR_NOISE_INLINE void Groups(const FractalPlan& plan, const float* x, const float* y,
                             const float* z, int count, float* out)
{
    if (plan.sum.turbulence) return FractalGroups<L, D, true>(plan, x, y, z, count, out);
    FractalGroups<L, D, false>(plan, x, y, z, count, out);
}

template <class L, class Plan> struct GroupsAt {
    const Plan& plan;
    const float *x, *y, *z;
    int count;
    float* out;
    template <int D> QOR_NOISE_INLINE void operator()(AxisCount<D>) const
    {
        Groups<L, D>(plan, x, y, z, count, out);
    }
};

template <class L>
QOR_LANES_FLATTEN inline void NoiseKernel(const NoisePlan& plan, const float* x, const float* y,
                                          const float* z, int count, float* out)
{
    WithAxisCount(plan.dimension, GroupsAt<L, NoisePlan>{plan, x, y, z, count, out});
}

template <class L>
QOR_LANES_FLATTEN inline void FractalKernel(const FractalPlan& plan, const float* x, const float* y,
                                            const float* z, int count, float* out)
{
    WithAxisCount(plan.dimension, GroupsAt<L, FractalPlan>{plan, x, y, z, count, out});
}

// ---- Fade, ramp and blend ---------------------------------------------------

template <class L>
QOR_LANES_FLATTEN inline void FadeKernel(const FadePlan& plan, float* values, int count)
{
    using F = typename L::F;
    ForEachGroup<L>(
        count,
        [&](const float* in, float* out) {
            const F v = L::Load(in);
            switch (plan.kind) {
            case FadePlan::One: L::Store(out, F(1.0f)); break;
            case FadePlan::Value: L::Store(out, v); break;
            case FadePlan::Zero: L::Store(out, F(0.0f)); break;
            case FadePlan::Blend: L::Store(out, (F(plan.keep) * v) + F(plan.add)); break;
            }
            return true;
        },
        NoScalar(), values, static_cast<const float*>(values));
}

template <class L>
QOR_LANES_FLATTEN inline void RampKernel(const RampPlan& plan, const float* t, int count,
                                         Text3DRGB* out)
{
    ForEachGroup<L>(
        count,
        [&](const float* in, Text3DRGB* o) {
            StoreColors<L>(RampColorOf<L>(plan.present, plan.delta, plan.span, L::Load(in)), o);
            return true;
        },
        NoScalar(), out, t);
}

template <class L>
QOR_LANES_FLATTEN inline void BlendKernel(Text3DRGB c0, Text3DRGB difference, const float* t,
                                          int count, Text3DRGB* out)
{
    using F = typename L::F;
    ForEachGroup<L>(
        count,
        [&](const float* in, Text3DRGB* o) {
            const F f = L::Load(in);
            StoreColors<L>({(F(difference.r) * f) + F(c0.r), (F(difference.g) * f) + F(c0.g),
                            (F(difference.b) * f) + F(c0.b)},
                           o);
            return true;
        },
        NoScalar(), out, t);
}

// ---- The vein band value and the chessboard ---------------------------------

template <class L>
QOR_LANES_FLATTEN inline void BandKernel(const BandPlan& plan, const float* axis, int count,
                                         float* values)
{
    ForEachGroup<L>(
        count,
        [&](const float* a, const float* v, float* o) {
            bool inRange = true;
            const typename L::F band =
                BandValueOf<L>(L::Load(v), L::Load(a), plan.noiseWeight, inRange);
            if (inRange) L::Store(o, band);
            return inRange;
        },
        [&](int k, int n) { plan.scalar(plan, axis + k, n, values + k); }, values, axis,
        static_cast<const float*>(values));
}

// Groups with every tile coordinate within +-2^22 in lanes, so that the
// floors and the tile sum stay far inside their limits; any other group goes
// through the plan's single-point steps, which have the rules for the rest.
template <class L>
QOR_LANES_FLATTEN inline void TilesKernel(const TilePlan& plan, const float* x, const float* y,
                                          int count, Text3DRGB* out)
{
    using F = typename L::F;
    using I = typename L::I;
    // |c| < 2^22 as |c * 2^9| < 2^31: the product is exact or overflows.
    const auto inner = [](F c) { return L::AllInLattice(c * F(512.0f)); };
    const auto anySum = [](I, I) { return true; };
    ForEachGroup<L>(
        count,
        [&](const float* gx, const float* gy, Text3DRGB* go) {
            ColorLanes<L> c;
            if (!TileColorOf<L>(plan, L::Load(gx), L::Load(gy), inner, anySum, c)) return false;
            StoreColors<L>(c, go);
            return true;
        },
        [&](int k, int n) { plan.scalar(plan, x + k, y + k, n, out + k); }, out, x, y);
}

// The kernel table of a lane type, which must keep the lane contract.
template <class L> constexpr Kernels MakeKernels()
{
    static_assert(CheckLaneContract<L>());
    return {NoiseKernel<L>, FractalKernel<L>, FadeKernel<L>, RampKernel<L>,
            BlendKernel<L>, BandKernel<L>,    TilesKernel<L>};
}

template <class L> inline constexpr Kernels KernelsOf = MakeKernels<L>();

QOR_LANES_END
