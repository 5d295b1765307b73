// Batch evaluation, inline: the noise and the octave loop over a group of
// points at once, one point a lane, written once for every lane type.
//
// A lane type L supplies F (float lanes), I (int32 lanes), Size and a handful
// of operations (below, PlainLanes). Batch.cpp instantiates the kernels with
// PlainLanes, one float a lane; BatchKernels.cpp with the SIMD lanes of each
// instruction set. Each lane performs the single-point functions' float
// operations in the same order (Lerp, Smoothstep2, Dot2, Dot3 are the very
// same templates), so every lane's bits are the scalar result's.
//
// A group is evaluated in lanes only where every coordinate it uses lies
// inside the 32-bit lattice (|c| < 2^31, not NaN); any other group is handed
// back whole to the caller's scalar function, which has the rules for NaN,
// infinite and off-lattice coordinates.
#pragma once

#include <cmath>
#include <cstdint>

#include "shaders/GradientNoiseImpl.h"
#include "shaders/QORMoxBatch.h"

namespace shading {
namespace batch {

// Beyond +-2^31 the lattice index of a coordinate does not fit 32 bits.
inline constexpr float LatticeLimit = 2147483648.0f;

// The permutation with its first entry repeated at 256 (NoisePermutationTail),
// as 32-bit entries for lane gathers.
struct PermutationLanesTable {
    std::int32_t entry[257];
};

constexpr PermutationLanesTable MakePermutationLanes()
{
    PermutationLanesTable t{};
    for (int i = 0; i < 257; ++i)
        t.entry[i] = NoisePermutationTail.entry[i];
    return t;
}

inline constexpr PermutationLanesTable PermutationLanes = MakePermutationLanes();

// The rows of HashedGradients as one array of floats, four a row.
inline const float* GradientFloats() { return &HashedGradients.row[0].gx; }

// ---- What a call fixes ------------------------------------------------------

struct NoisePlan {
    int dimension; // 1..3
    bool normalize;
    // The single-point function for groups that leave the lattice.
    void (*scalar)(const NoisePlan&, const float* x, const float* y, const float* z, int count,
                   float* out);
};

// The octave loop's fixed part: the pass count, and the finishing step
// v = ((scale * sum) or (sum + sum)) / root + offset, clamped to 0..1.
struct FractalPlan {
    int dimension; // any: outside 1..3 every octave is 0
    bool turbulence;
    int passes;
    float lacunarity;
    float gain;
    float octaves;  // for the scalar function
    bool zeroTotal; // the total is 0: every result is 0
    float root;     // sqrt(total)
    float scale;    // Turbulence: its octave scale
    float offset;   // Fbm: 0.5; Turbulence: its gain offset
    void (*scalar)(const FractalPlan&, const float* x, const float* y, const float* z, int count,
                   float* out);
};

// One set of kernels per lane path. Each evaluates count points of x, y, z
// into out, every group in lanes or, off the lattice, through the plan's
// scalar function.
struct Kernels {
    void (*noise)(const NoisePlan&, const float* x, const float* y, const float* z, int count,
                  float* out);
    void (*fractal)(const FractalPlan&, const float* x, const float* y, const float* z, int count,
                    float* out);
};

// ---- Plain lanes ------------------------------------------------------------

// One float a lane: the lane type of the plain path, and the reference for
// what each operation of a SIMD lane type must do.
struct PlainLanes {
    using F = float;
    using I = std::int32_t;
    static constexpr int Size = 1;

    static F Load(const float* p) { return *p; }
    static void Store(float* p, F v) { *p = v; }
    static F Abs(F v) { return std::fabs(v); }
    // |v| < LatticeLimit in every lane; false for NaN.
    static bool AllInLattice(F v) { return std::fabs(v) < LatticeLimit; }
    // Truncation toward zero; only ever applied inside the lattice.
    static I Truncate(F v) { return static_cast<I>(v); }
    static F ToFloat(I i) { return static_cast<F>(i); }
    static F Select(bool m, F a, F b) { return m ? a : b; }
    // The correctly rounded quotient, as the scalar division gives it.
    static F Divide(F a, F b) { return a / b; }
    static I Perm(I i) { return PermutationLanes.entry[i]; }
    static F GradientX(I h) { return HashedGradients.row[h].gx; }
    static F GradientY(I h) { return HashedGradients.row[h].gy; }
    static F GradientZ(I h) { return HashedGradients.row[h].gz; }
};

// ---- The noise in lanes -----------------------------------------------------

template <class L> struct AxisLanes {
    typename L::I i; // low eight bits of the lower index
    typename L::F f, f1, w;
};

// Axis() of GradientNoiseImpl.h inside the lattice: truncation, one less
// where that rose above c, offsets to both corners and the Hermite weight.
template <class L> inline AxisLanes<L> AxisOf(typename L::F c)
{
    using F = typename L::F;
    using I = typename L::I;
    const I n = L::Truncate(c);
    const I rose = L::Truncate(L::Select(c < L::ToFloat(n), F(1.0f), F(0.0f)));
    const I i = n - rose;
    const F f = c - L::ToFloat(i);
    return {i & I(255), f, f - F(1.0f), Smoothstep2(f)};
}

template <class L> inline typename L::F Term1Of(typename L::I h, typename L::F fx)
{
    return L::GradientX(h) * fx;
}

template <class L> inline typename L::F Term2Of(typename L::I h, typename L::F fx, typename L::F fy)
{
    return Dot2(L::GradientX(h), L::GradientY(h), fx, fy);
}

template <class L>
inline typename L::F Term3Of(typename L::I h, typename L::F fx, typename L::F fy, typename L::F fz)
{
    return Dot3(L::GradientX(h), L::GradientY(h), L::GradientZ(h), fx, fy, fz);
}

template <class L> inline typename L::F Noise1(typename L::F x)
{
    using I = typename L::I;
    const AxisLanes<L> a = AxisOf<L>(x);
    return Lerp(a.w, Term1Of<L>(a.i, a.f), Term1Of<L>(a.i + I(1), a.f1));
}

// GNoise2: the rows at iy and iy + 1, each interpolated along x, then along y.
template <class L> inline typename L::F Noise2(typename L::F x, typename L::F y)
{
    using F = typename L::F;
    using I = typename L::I;
    const AxisLanes<L> a = AxisOf<L>(x);
    const AxisLanes<L> b = AxisOf<L>(y);
    const I h0 = a.i + L::Perm(b.i);
    const I h1 = a.i + L::Perm(b.i + I(1));
    const F lo = Lerp(a.w, Term2Of<L>(h0, a.f, b.f), Term2Of<L>(h0 + I(1), a.f1, b.f));
    const F hi = Lerp(a.w, Term2Of<L>(h1, a.f, b.f1), Term2Of<L>(h1 + I(1), a.f1, b.f1));
    return Lerp(b.w, lo, hi);
}

// GNoise3: the x edge of each (y, z) corner pair, then the faces at iz and
// iz + 1 along y, then along z, each from the lower corner to the upper one.
template <class L> inline typename L::F Noise3(typename L::F x, typename L::F y, typename L::F z)
{
    using F = typename L::F;
    using I = typename L::I;
    const AxisLanes<L> a = AxisOf<L>(x);
    const AxisLanes<L> b = AxisOf<L>(y);
    const AxisLanes<L> c = AxisOf<L>(z);
    const I y0 = L::Perm(b.i), y1 = L::Perm(b.i + I(1));
    const I z0 = a.i + L::Perm(c.i), z1 = a.i + L::Perm(c.i + I(1));
    const auto edge = [&](I h, F fy, F fz) {
        return Lerp(a.w, Term3Of<L>(h, a.f, fy, fz), Term3Of<L>(h + I(1), a.f1, fy, fz));
    };
    const F face0 = Lerp(b.w, edge(z0 + y0, b.f, c.f), edge(z0 + y1, b.f1, c.f));
    const F face1 = Lerp(b.w, edge(z1 + y0, b.f, c.f1), edge(z1 + y1, b.f1, c.f1));
    return Lerp(c.w, face0, face1);
}

// The coordinates the noise of dimension D uses all lie inside the lattice.
template <class L, int D> inline bool InLattice(typename L::F x, typename L::F y, typename L::F z)
{
    if (D == 1) return L::AllInLattice(x);
    if (D == 2) return L::AllInLattice(x) && L::AllInLattice(y);
    if (D == 3) return L::AllInLattice(x) && L::AllInLattice(y) && L::AllInLattice(z);
    return true;
}

template <class L, int D>
inline typename L::F NoiseOf(typename L::F x, typename L::F y, typename L::F z)
{
    if (D == 1) return Noise1<L>(x);
    if (D == 2) return Noise2<L>(x, y);
    if (D == 3) return Noise3<L>(x, y, z);
    return typename L::F(0.0f);
}

// ---- Groups -----------------------------------------------------------------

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
    ForEachGroup<L>(
        x, y, z, count, out,
        [&](const float* gx, const float* gy, const float* gz, float* go) {
            const F px = L::Load(gx), py = L::Load(gy), pz = L::Load(gz);
            if (!InLattice<L, D>(px, py, pz)) return false;
            F n = NoiseOf<L, D>(px, py, pz);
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
inline void NoiseKernel(const NoisePlan& plan, const float* x, const float* y, const float* z,
                        int count, float* out)
{
    switch (plan.dimension) {
    case 1: return NoiseGroups<L, 1>(plan, x, y, z, count, out);
    case 2: return NoiseGroups<L, 2>(plan, x, y, z, count, out);
    default: return NoiseGroups<L, 3>(plan, x, y, z, count, out);
    }
}

// Clamp(v, 0, 1) in every lane: 0 where 0 > v, else 1 where 1 < v, else v
// (NaN passes).
template <class L> inline typename L::F ClampUnit(typename L::F v)
{
    using F = typename L::F;
    return L::Select(F(0.0f) > v, F(0.0f), L::Select(F(1.0f) < v, F(1.0f), v));
}

// The octave loop of SumOctavesOf, a lane per point: the same sum, amplitude
// and coordinate updates in the same order; the amplitude is the same for
// every lane, so it stays one float.
template <class L, int D>
inline void FractalGroups(const FractalPlan& plan, const float* x, const float* y, const float* z,
                          int count, float* out)
{
    using F = typename L::F;
    ForEachGroup<L>(
        x, y, z, count, out,
        [&](const float* gx, const float* gy, const float* gz, float* go) {
            F px = L::Load(gx), py = L::Load(gy), pz = L::Load(gz);
            const F lacunarity(plan.lacunarity);
            F sum(0.0f);
            float amplitude = 1.0f;
            for (int pass = 0; pass < plan.passes; ++pass) {
                if (!InLattice<L, D>(px, py, pz)) return false;
                F n = NoiseOf<L, D>(px, py, pz);
                if (plan.turbulence) n = L::Abs(n);
                sum = sum + (n * F(amplitude));
                amplitude = amplitude * plan.gain;
                px = px * lacunarity;
                py = py * lacunarity;
                pz = pz * lacunarity;
            }
            const F scaled = plan.turbulence ? F(plan.scale) * sum : sum + sum;
            L::Store(go, ClampUnit<L>(L::Divide(scaled, F(plan.root)) + F(plan.offset)));
            return true;
        },
        [&](const float* sx, const float* sy, const float* sz, int n, float* so) {
            plan.scalar(plan, sx, sy, sz, n, so);
        });
}

// A total of 0 (no pass, or a gain of 0) makes every result 0: the caller
// handles it without a kernel.
template <class L>
inline void FractalKernel(const FractalPlan& plan, const float* x, const float* y, const float* z,
                          int count, float* out)
{
    switch (plan.dimension) {
    case 1: return FractalGroups<L, 1>(plan, x, y, z, count, out);
    case 2: return FractalGroups<L, 2>(plan, x, y, z, count, out);
    case 3: return FractalGroups<L, 3>(plan, x, y, z, count, out);
    default: return FractalGroups<L, 0>(plan, x, y, z, count, out);
    }
}

template <class L> inline constexpr Kernels KernelsOf{NoiseKernel<L>, FractalKernel<L>};

// ---- The vein colours from the fractal sum (Veins.cpp) ----------------------

bool VeinUsesTurbulence(const QORVeinParameters& p);
Text3DRGB VeinPatternFromNoise(const QORVeinParameters& p, float n, float x, float y, float z);
// Whether any of keys 1..4 is present; without one, VeinAlternateColorPattern
// is the base colour everywhere.
bool HasAlternates(const QORVeinParameters& p);
// For a call with HasAlternates(p).
Text3DRGB VeinAlternateFromNoise(const QORVeinParameters& p, float n, float x, float y, float z);

} // namespace batch
} // namespace shading
