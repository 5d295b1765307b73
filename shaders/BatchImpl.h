// Batch evaluation, inline: the noise, the octave loop, the fade, the ramp
// and the vein band value over a group of points at once, one point a lane,
// written once for every lane type.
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

#include "host/QORMath.h"
#include "shaders/GradientNoiseImpl.h"
#include "shaders/QORMoxBatch.h"

namespace shading {
namespace batch {

// Perm[i] and Perm[i + 1] in the low and high 16 bits of entry i (i in
// 0..255): one lookup gives a lattice index's permuted value and its
// successor's.
struct PermutationPairTable {
    std::int32_t entry[256];
};

constexpr PermutationPairTable MakePermutationPairs()
{
    PermutationPairTable t{};
    for (int i = 0; i < 256; ++i)
        t.entry[i] = kNoisePermutationTail.entry[i] | (kNoisePermutationTail.entry[i + 1] << 16);
    return t;
}

inline constexpr PermutationPairTable PermutationPairs = MakePermutationPairs();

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

// Fadeout(v, 0, 1, fadeSize), whose weight w / s = 1 / fadeSize is fixed
// for the call: 1, v itself, 0, or MixFloat's blend ((1 - t) * v) + (0 * t).
struct FadePlan {
    enum Kind { One, Value, Zero, Blend } kind;
    float keep; // 1 - t
    float add;  // 0 * t
};

// A ramp's present keys, compacted in array order, with each key's colour
// difference to and span from the key before it.
struct RampPlan {
    int count;
    float position[5];
    Text3DRGB color[5];
    Text3DRGB delta[5]; // color[j] - color[j - 1], j >= 1
    float span[5];      // position[j] - position[j - 1], j >= 1
};

// VeinPattern's band value from the fractal sum n (values[k] on entry) and
// the coordinate across the bands (axis[k], before its magnitude is taken).
struct BandPlan {
    float noiseWeight;
    // The single-point steps, for groups whose turn count leaves 0..2^31.
    void (*scalar)(const BandPlan&, const float* axis, int count, float* values);
};

// The chessboard's plan and kernel, defined in ChessboardImpl.h, which every
// source that instantiates KernelsOf includes.
struct TilePlan;
template <class L>
inline void TilesKernel(const TilePlan&, const float* x, const float* y, int count, Text3DRGB* out);

// One set of kernels per lane path. noise and fractal evaluate count points
// of x, y, z into out, every group in lanes or, off the lattice, through the
// plan's scalar function; the others map count values in place or to colours.
struct Kernels {
    void (*noise)(const NoisePlan&, const float* x, const float* y, const float* z, int count,
                  float* out);
    void (*fractal)(const FractalPlan&, const float* x, const float* y, const float* z, int count,
                    float* out);
    void (*fade)(const FadePlan&, float* values, int count);
    void (*ramp)(const RampPlan&, const float* t, int count, Text3DRGB* out);
    // Rock's blend: ((c1 - c0) * t) + c0 per channel, c1 - c0 given.
    void (*blend)(Text3DRGB c0, Text3DRGB difference, const float* t, int count, Text3DRGB* out);
    void (*band)(const BandPlan&, const float* axis, int count, float* values);
    void (*tiles)(const TilePlan&, const float* x, const float* y, int count, Text3DRGB* out);
};

// ---- Plain lanes ------------------------------------------------------------

// The gradients of one hash row in every lane, and of a row and the next.
template <typename F> struct GradientRowLanes {
    F gx, gy, gz;
};

template <typename F> struct RowPairLanes {
    GradientRowLanes<F> lower, upper;
};

// One float a lane: the lane type of the plain path, and the reference for
// what each operation of a SIMD lane type must do.
struct PlainLanes {
    using F = float;
    using I = std::int32_t;
    static constexpr int Size = 1;

    static F Load(const float* p) { return *p; }
    static void Store(float* p, F v) { *p = v; }
    static F Abs(F v) { return std::fabs(v); }
    // |v| < kInt32Limit in every lane; false for NaN.
    static bool AllInLattice(F v) { return std::fabs(v) < kInt32Limit; }
    // Truncation toward zero; only ever applied inside the lattice.
    static I Truncate(F v) { return static_cast<I>(v); }
    static F ToFloat(I i) { return static_cast<F>(i); }
    using M = bool;
    static F Select(M m, F a, F b) { return m ? a : b; }
    static M AndNot(M a, M b) { return a && !b; }
    static M Or(M a, M b) { return a || b; }
    static M IsNaN(F v) { return v != v; }
    // Double lanes: a group of floats widens to two halves of doubles (here
    // one double and an unused one) and narrows back, rounding to nearest.
    using D = double;
    using DM = bool;
    static void Widen(F v, D& lo, D& hi)
    {
        lo = static_cast<D>(v);
        hi = 0.0;
    }
    static F Narrow(D lo, D) { return static_cast<F>(lo); }
    // Truncation toward zero; only applied within the 32-bit range.
    static D TruncateD(D v) { return static_cast<D>(static_cast<std::int32_t>(v)); }
    static D SelectD(DM m, D a, D b) { return m ? a : b; }
    static bool AllTurnsInRange(D lo, D)
    {
        return std::fabs(lo) < static_cast<double>(kInt32Limit);
    }
    // The correctly rounded quotient, as the scalar division gives it.
    static F Divide(F a, F b) { return a / b; }
    static I PermPair(I i) { return PermutationPairs.entry[i]; }
    // Rows h and h + 1 of the hashed gradients: the corners ix and ix + 1.
    static RowPairLanes<F> Rows(I h)
    {
        const NoiseGradient& a = kHashedGradients.row[h];
        const NoiseGradient& b = kHashedGradients.row[h + 1];
        return {{a.gx, a.gy, a.gz}, {b.gx, b.gy, b.gz}};
    }
};

// ---- The noise in lanes -----------------------------------------------------

template <class L> struct AxisLanes {
    typename L::I i; // low eight bits of the lower index
    typename L::F f, f1, w;
};

// Axis() of GradientNoiseImpl.h inside the lattice: truncation, one less
// where that rose above c, offsets to both corners and the Hermite weight.
template <class L> QOR_NOISE_INLINE AxisLanes<L> AxisOf(typename L::F c)
{
    using F = typename L::F;
    using I = typename L::I;
    const I n = L::Truncate(c);
    const I rose = L::Truncate(L::Select(c < L::ToFloat(n), F(1.0f), F(0.0f)));
    const I i = n - rose;
    const F f = c - L::ToFloat(i);
    return {i & I(255), f, f - F(1.0f), Smoothstep2(f)};
}

// Perm[i] and Perm[i + 1] of a lattice axis's low byte i.
template <class L> struct PermLanes {
    typename L::I lower, upper;
};

template <class L> QOR_NOISE_INLINE PermLanes<L> PermOf(typename L::I i)
{
    using I = typename L::I;
    const I pair = L::PermPair(i);
    return {pair & I(0xFFFF), pair >> 16};
}

// The x edge of the corners ix and ix + 1 of hash h: each corner's term,
// interpolated along x.
template <class L> QOR_NOISE_INLINE typename L::F Edge1(const AxisLanes<L>& a, typename L::I h)
{
    const RowPairLanes<typename L::F> r = L::Rows(h);
    return Lerp(a.w, r.lower.gx * a.f, r.upper.gx * a.f1);
}

template <class L>
QOR_NOISE_INLINE typename L::F Edge2(const AxisLanes<L>& a, typename L::I h, typename L::F fy)
{
    const RowPairLanes<typename L::F> r = L::Rows(h);
    return Lerp(a.w, Dot2(r.lower.gx, r.lower.gy, a.f, fy), Dot2(r.upper.gx, r.upper.gy, a.f1, fy));
}

template <class L>
QOR_NOISE_INLINE typename L::F Edge3(const AxisLanes<L>& a, typename L::I h, typename L::F fy,
                                     typename L::F fz)
{
    const RowPairLanes<typename L::F> r = L::Rows(h);
    return Lerp(a.w, Dot3(r.lower.gx, r.lower.gy, r.lower.gz, a.f, fy, fz),
                Dot3(r.upper.gx, r.upper.gy, r.upper.gz, a.f1, fy, fz));
}

template <class L> QOR_NOISE_INLINE typename L::F Noise1(typename L::F x)
{
    const AxisLanes<L> a = AxisOf<L>(x);
    return Edge1<L>(a, a.i);
}

// GNoise2: the rows at iy and iy + 1, each interpolated along x, then along y.
template <class L> QOR_NOISE_INLINE typename L::F Noise2(typename L::F x, typename L::F y)
{
    const AxisLanes<L> a = AxisOf<L>(x);
    const AxisLanes<L> b = AxisOf<L>(y);
    const PermLanes<L> p = PermOf<L>(b.i);
    const typename L::F lo = Edge2<L>(a, a.i + p.lower, b.f);
    const typename L::F hi = Edge2<L>(a, a.i + p.upper, b.f1);
    return Lerp(b.w, lo, hi);
}

// GNoise3: the x edge of each (y, z) corner pair, then the faces at iz and
// iz + 1 along y, then along z, each from the lower corner to the upper one.
template <class L>
QOR_NOISE_INLINE typename L::F Noise3(typename L::F x, typename L::F y, typename L::F z)
{
    using F = typename L::F;
    using I = typename L::I;
    const AxisLanes<L> a = AxisOf<L>(x);
    const AxisLanes<L> b = AxisOf<L>(y);
    const AxisLanes<L> c = AxisOf<L>(z);
    const PermLanes<L> py = PermOf<L>(b.i), pz = PermOf<L>(c.i);
    const I y0 = py.lower, y1 = py.upper;
    const I z0 = a.i + pz.lower, z1 = a.i + pz.upper;
    const F face0 = Lerp(b.w, Edge3<L>(a, z0 + y0, b.f, c.f), Edge3<L>(a, z0 + y1, b.f1, c.f));
    const F face1 = Lerp(b.w, Edge3<L>(a, z1 + y0, b.f, c.f1), Edge3<L>(a, z1 + y1, b.f1, c.f1));
    return Lerp(c.w, face0, face1);
}

// The coordinates the noise of dimension D uses all lie inside the lattice.
template <class L, int D>
QOR_NOISE_INLINE bool InLattice(typename L::F x, typename L::F y, typename L::F z)
{
    if (D == 1) return L::AllInLattice(x);
    if (D == 2) return L::AllInLattice(x) && L::AllInLattice(y);
    if (D == 3) return L::AllInLattice(x) && L::AllInLattice(y) && L::AllInLattice(z);
    return true;
}

template <class L, int D>
QOR_NOISE_INLINE typename L::F NoiseOf(typename L::F x, typename L::F y, typename L::F z)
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
template <class L> QOR_NOISE_INLINE typename L::F ClampUnit(typename L::F v)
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

template <class L> inline void FadeKernel(const FadePlan& plan, float* values, int count)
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
inline void RampKernel(const RampPlan& plan, const float* t, int count, Text3DRGB* out)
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
inline void BlendKernel(Text3DRGB c0, Text3DRGB difference, const float* t, int count,
                        Text3DRGB* out)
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

// BandPhaseOf and BandValue (Veins.cpp) on one half of the double lanes:
// the phase's widening, multiplication by pi and rounding back, the whole
// turns m = trunc(a / 2 pi) and, where m > 0, the reduction a - m * 2 pi;
// then the triangle wave's two quotients, each rounded to float. Selections
// are made on doubles that hold floats exactly.
template <class L>
QOR_NOISE_INLINE typename L::F BandValueOf(typename L::F n, typename L::F axis, float noiseWeight,
                                           bool& inRange)
{
    using F = typename L::F;
    using D = typename L::D;
    const D pi(QORPI), twoPi(QOR2PI);
    D lo, hi;
    L::Widen((n * F(noiseWeight)) + L::Abs(axis), lo, hi);
    L::Widen(L::Narrow(lo * pi, hi * pi), lo, hi);
    const D qlo = lo / twoPi, qhi = hi / twoPi;
    inRange = L::AllTurnsInRange(qlo, qhi);
    if (!inRange) return F(0.0f);
    const D mlo = L::TruncateD(qlo), mhi = L::TruncateD(qhi);
    const D zero(0.0);
    L::Widen(L::Narrow(L::SelectD(mlo > zero, lo - (mlo * twoPi), lo),
                       L::SelectD(mhi > zero, hi - (mhi * twoPi), hi)),
             lo, hi);
    const F rising = L::Narrow(lo / pi, hi / pi);
    const F falling = F(1.0f) - L::Narrow((lo - pi) / pi, (hi - pi) / pi);
    D rlo, rhi, flo, fhi;
    L::Widen(rising, rlo, rhi);
    L::Widen(falling, flo, fhi);
    const auto half = [&](D a, D r, D f) {
        const D upper = L::SelectD((a > pi) & (twoPi >= a), f, zero);
        return L::SelectD(pi >= a, r, upper);
    };
    return L::Narrow(half(lo, rlo, flo), half(hi, rhi, fhi));
}

template <class L>
inline void BandKernel(const BandPlan& plan, const float* axis, int count, float* values)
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

template <class L>
inline constexpr Kernels KernelsOf{NoiseKernel<L>, FractalKernel<L>, FadeKernel<L>, RampKernel<L>,
                                   BlendKernel<L>, BandKernel<L>,    TilesKernel<L>};

// ---- The vein colours from the fractal sum (Veins.cpp) ----------------------

bool VeinUsesTurbulence(const QORVeinParameters& p);
// VeinPattern's band values (before the fade), one point at a time.
void VeinBandValues(const BandPlan& plan, const float* axis, int count, float* values);
// Whether any of keys 1..4 is present; without one, VeinAlternateColorPattern
// is the base colour everywhere.
bool HasAlternates(const QORVeinParameters& p);
// For a call with HasAlternates(p): the colours of count points from their
// fractal sums n and coordinates across the bands, the keys packed once.
void VeinAlternateColors(const QORVeinParameters& p, const float* n, const float* axis, int count,
                         Text3DRGB* out);

} // namespace batch
} // namespace shading
