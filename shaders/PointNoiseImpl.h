// The single-point gradient noise, inline, for the library's own sources:
// GNoise and NormalizeGNoise of one point, the one-lane instances of
// GradientNoiseImpl.h's templates with every coordinate's cell taken by Axis
// (which has the rules for NaN and the off-lattice planes), the 3D noise on
// four corner lanes. GradientNoise.cpp exports them.
#pragma once

// SSE2 is the baseline of every x86-64 target: the single-point 3D noise
// packs its four x edges in one register there.
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#define QOR_NOISE_SSE2 1
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
// WebAssembly built with SIMD128: the same four corner lanes in its vectors.
#include <wasm_simd128.h>
#endif

#include "shaders/GradientNoiseImpl.h"

QOR_LANES_BEGIN

// ---- The 3D noise on corner lanes ----------------------------------------------
//
// The 3D noise evaluates its four x edges side by side in the lanes of a
// corner type C, the same Edge3 in each lane: lane k joins the corners (ix, y_k, z_k) and (ix + 1,
// y_k, z_k), with y_k = iy + (k & 1) and z_k = iz + (k >> 1); the y pairs (lanes 0-1 and 2-3) then
// give the faces at iz and iz + 1 side by side, as Noise3 takes them.

// The 3D cell of a point in the form the corner lanes take: the three lower
// indices' low bytes, the x offsets and weight in every lane, the y offsets as
// (fy, fy - 1, fy, fy - 1), the z offsets as (fz, fz, fz - 1, fz - 1), the y
// weight in every lane and the z weight. Unsigned, as the single-point
// hashes are: a 32-bit unsigned index needs no widening in an address.
template <class C> struct CornerCell {
    unsigned ix, iy, iz;
    typename C::F fx, fx1, wx, fy, fz, wy;
    float wz;
};

// The cell from three scalar axes: the definition, and the path of every
// point with a coordinate outside the 32-bit lattice or NaN.
template <class C> QOR_NOISE_INLINE CornerCell<C> CellFromAxes(float x, float y, float z)
{
    const LatticeAxis a = Axis(x), b = Axis(y), c = Axis(z);
    return {static_cast<unsigned>(a.i),
            static_cast<unsigned>(b.i),
            static_cast<unsigned>(c.i),
            C::Splat(a.f),
            C::Splat(a.f1),
            C::Splat(a.w),
            C::Make(b.f, b.f1, b.f, b.f1),
            C::Make(c.f, c.f, c.f1, c.f1),
            C::Splat(b.w),
            c.w};
}

// Four plain floats: the corner type where SSE2 is not the baseline.
struct PortableCorners {
    struct F {
        float v[4];
        F operator+(F b) const
        {
            return {{v[0] + b.v[0], v[1] + b.v[1], v[2] + b.v[2], v[3] + b.v[3]}};
        }
        F operator-(F b) const
        {
            return {{v[0] - b.v[0], v[1] - b.v[1], v[2] - b.v[2], v[3] - b.v[3]}};
        }
        F operator*(F b) const
        {
            return {{v[0] * b.v[0], v[1] * b.v[1], v[2] * b.v[2], v[3] * b.v[3]}};
        }
    };
    struct I {
        unsigned h[4];
    };
    static F Splat(float v) { return {{v, v, v, v}}; }
    static F Make(float l0, float l1, float l2, float l3) { return {{l0, l1, l2, l3}}; }
    // (a0, a2, a0, a2) and (a1, a3, a1, a3): the pairs of adjacent lanes, split.
    static F Even(F a) { return {{a.v[0], a.v[2], a.v[0], a.v[2]}}; }
    static F Odd(F a) { return {{a.v[1], a.v[3], a.v[1], a.v[3]}}; }
    static float Lane0(F a) { return a.v[0]; }
    static float Lane1(F a) { return a.v[1]; }
    static GradientRowLanes<F> Load(const NoiseGradient& r0, const NoiseGradient& r1,
                                    const NoiseGradient& r2, const NoiseGradient& r3)
    {
        return {{{r0.gx, r1.gx, r2.gx, r3.gx}},
                {{r0.gy, r1.gy, r2.gy, r3.gy}},
                {{r0.gz, r1.gz, r2.gz, r3.gz}}};
    }
    static CornerCell<PortableCorners> Cell(float x, float y, float z)
    {
        return CellFromAxes<PortableCorners>(x, y, z);
    }
    static RowPairLanes<F> Rows(I h)
    {
        const NoiseGradient* r = kHashedGradients.row;
        return {Load(r[h.h[0]], r[h.h[1]], r[h.h[2]], r[h.h[3]]),
                Load(r[h.h[0] + 1u], r[h.h[1] + 1u], r[h.h[2] + 1u], r[h.h[3] + 1u])};
    }
};

#if defined(QOR_NOISE_SSE2)

// Four rows of four floats (one row a lane) into their first three
// components: a 4 x 4 transpose whose fourth vector (the padding) is not
// formed.
struct TransposedRows {
    __m128 gx, gy, gz;
};

QOR_NOISE_INLINE TransposedRows TransposeRows(__m128 r0, __m128 r1, __m128 r2, __m128 r3)
{
    const __m128 xy01 = _mm_unpacklo_ps(r0, r1), xy23 = _mm_unpacklo_ps(r2, r3);
    const __m128 zw01 = _mm_unpackhi_ps(r0, r1), zw23 = _mm_unpackhi_ps(r2, r3);
    return {_mm_movelh_ps(xy01, xy23), _mm_movehl_ps(xy23, xy01), _mm_movelh_ps(zw01, zw23)};
}

// The corners in SSE2 lanes. Packed addition, subtraction and multiplication
// round exactly as the scalar ones do, and none of them fuses.
struct Sse2Corners {
    struct F {
        __m128 v;
        F() = default;
        F(__m128 l) : v(l) {}
        explicit F(float s) : v(_mm_set1_ps(s)) {}
        F operator+(F b) const { return {_mm_add_ps(v, b.v)}; }
        F operator-(F b) const { return {_mm_sub_ps(v, b.v)}; }
        F operator*(F b) const { return {_mm_mul_ps(v, b.v)}; }
        __m128 operator<(F b) const { return _mm_cmplt_ps(v, b.v); }
    };
    using I = PortableCorners::I;
    static F Splat(float v) { return {_mm_set1_ps(v)}; }
    static F Make(float l0, float l1, float l2, float l3) { return {_mm_setr_ps(l0, l1, l2, l3)}; }
    static F Even(F a) { return {_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(2, 0, 2, 0))}; }
    static F Odd(F a) { return {_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(3, 1, 3, 1))}; }
    static float Lane0(F a) { return _mm_cvtss_f32(a.v); }
    static float Lane1(F a)
    {
        return _mm_cvtss_f32(_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(1, 1, 1, 1)));
    }
    // Each padded row is one aligned load.
    static GradientRowLanes<F> Load(const NoiseGradient* r, I h, unsigned next)
    {
        const TransposedRows t =
            TransposeRows(_mm_load_ps(&r[h.h[0] + next].gx), _mm_load_ps(&r[h.h[1] + next].gx),
                          _mm_load_ps(&r[h.h[2] + next].gx), _mm_load_ps(&r[h.h[3] + next].gx));
        return {{t.gx}, {t.gy}, {t.gz}};
    }
    static RowPairLanes<F> Rows(I h)
    {
        return {Load(kHashedGradients.row, h, 0u), Load(kHashedGradients.row, h, 1u)};
    }
    QOR_NOISE_INLINE static CornerCell<Sse2Corners> Cell(float x, float y, float z);
};

// The three axes of a point side by side (x, y, z in lanes 0 to 2, lane 3 a
// zero), for AxisOf: packed truncation and conversion round as the scalar
// ones do within the 32-bit range, the only range they are applied to.
struct Sse2Axes {
    using F = Sse2Corners::F;
    struct I {
        __m128i v;
        I(__m128i l) : v(l) {}
        explicit I(std::int32_t s) : v(_mm_set1_epi32(s)) {}
        I operator-(I b) const { return {_mm_sub_epi32(v, b.v)}; }
        I operator&(I b) const { return {_mm_and_si128(v, b.v)}; }
    };
    static I Truncate(F c) { return {_mm_cvttps_epi32(c.v)}; }
    static F ToFloat(I i) { return {_mm_cvtepi32_ps(i.v)}; }
    // A true lane is all ones, -1.
    static I DecrementWhere(I n, __m128 m) { return {_mm_add_epi32(n.v, _mm_castps_si128(m))}; }
};

QOR_NOISE_INLINE CornerCell<Sse2Corners> Sse2Corners::Cell(float x, float y, float z)
{
    const __m128 c = _mm_setr_ps(x, y, z, 0.0f);
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), c);
    const __m128 inside = _mm_cmplt_ps(magnitude, _mm_set1_ps(kInt32Limit));
    if (_mm_movemask_ps(inside) != 0xF) return CellFromAxes<Sse2Corners>(x, y, z);
    const AxisLanes<Sse2Axes> a = AxisOf<Sse2Axes>(F(c));
    const __m128 f = a.f.v, f1 = a.f1.v, w = a.w.v;
    const __m128 fy = _mm_unpacklo_ps(f, f1); // (fx, fx1, fy, fy1)
    return {
        static_cast<unsigned>(_mm_cvtsi128_si32(a.i.v)),
        static_cast<unsigned>(_mm_cvtsi128_si32(_mm_shuffle_epi32(a.i.v, _MM_SHUFFLE(1, 1, 1, 1)))),
        static_cast<unsigned>(_mm_cvtsi128_si32(_mm_shuffle_epi32(a.i.v, _MM_SHUFFLE(2, 2, 2, 2)))),
        {_mm_shuffle_ps(f, f, _MM_SHUFFLE(0, 0, 0, 0))},
        {_mm_shuffle_ps(f1, f1, _MM_SHUFFLE(0, 0, 0, 0))},
        {_mm_shuffle_ps(w, w, _MM_SHUFFLE(0, 0, 0, 0))},
        {_mm_shuffle_ps(fy, fy, _MM_SHUFFLE(3, 2, 3, 2))},
        {_mm_shuffle_ps(f, f1, _MM_SHUFFLE(2, 2, 2, 2))},
        {_mm_shuffle_ps(w, w, _MM_SHUFFLE(1, 1, 1, 1))},
        _mm_cvtss_f32(_mm_shuffle_ps(w, w, _MM_SHUFFLE(2, 2, 2, 2)))};
}

using NativeCorners = Sse2Corners;
#elif defined(__wasm_simd128__)

// The corners in SIMD128 lanes, whose packed addition, subtraction and
// multiplication round as the scalar ones do; the cell from the scalar axes.
struct Simd128Corners {
    struct F {
        v128_t v;
        F operator+(F b) const { return {wasm_f32x4_add(v, b.v)}; }
        F operator-(F b) const { return {wasm_f32x4_sub(v, b.v)}; }
        F operator*(F b) const { return {wasm_f32x4_mul(v, b.v)}; }
    };
    using I = PortableCorners::I;
    static F Splat(float v) { return {wasm_f32x4_splat(v)}; }
    static F Make(float l0, float l1, float l2, float l3)
    {
        return {wasm_f32x4_make(l0, l1, l2, l3)};
    }
    static F Even(F a) { return {wasm_i32x4_shuffle(a.v, a.v, 0, 2, 0, 2)}; }
    static F Odd(F a) { return {wasm_i32x4_shuffle(a.v, a.v, 1, 3, 1, 3)}; }
    static float Lane0(F a) { return wasm_f32x4_extract_lane(a.v, 0); }
    static float Lane1(F a) { return wasm_f32x4_extract_lane(a.v, 1); }
    // Each padded row one load, the four transposed into their components.
    static GradientRowLanes<F> Load(const NoiseGradient* r, I h, unsigned next)
    {
        const v128_t r0 = wasm_v128_load(&r[h.h[0] + next].gx);
        const v128_t r1 = wasm_v128_load(&r[h.h[1] + next].gx);
        const v128_t r2 = wasm_v128_load(&r[h.h[2] + next].gx);
        const v128_t r3 = wasm_v128_load(&r[h.h[3] + next].gx);
        const v128_t xy01 = wasm_i32x4_shuffle(r0, r1, 0, 4, 1, 5);
        const v128_t xy23 = wasm_i32x4_shuffle(r2, r3, 0, 4, 1, 5);
        const v128_t zw01 = wasm_i32x4_shuffle(r0, r1, 2, 6, 3, 7);
        const v128_t zw23 = wasm_i32x4_shuffle(r2, r3, 2, 6, 3, 7);
        return {{wasm_i32x4_shuffle(xy01, xy23, 0, 1, 4, 5)},
                {wasm_i32x4_shuffle(xy01, xy23, 2, 3, 6, 7)},
                {wasm_i32x4_shuffle(zw01, zw23, 0, 1, 4, 5)}};
    }
    static RowPairLanes<F> Rows(I h)
    {
        return {Load(kHashedGradients.row, h, 0u), Load(kHashedGradients.row, h, 1u)};
    }
    static CornerCell<Simd128Corners> Cell(float x, float y, float z)
    {
        return CellFromAxes<Simd128Corners>(x, y, z);
    }
};

using NativeCorners = Simd128Corners;
#else
using NativeCorners = PortableCorners;
#endif

template <class C> QOR_NOISE_INLINE float GNoise3Of(float x, float y, float z)
{
    using F = typename C::F;
    const CornerCell<C> cell = C::Cell(x, y, z);
    const unsigned y0 = Perm(cell.iy), y1 = Perm(cell.iy + 1u);
    const unsigned z0 = cell.ix + Perm(cell.iz), z1 = cell.ix + Perm(cell.iz + 1u);
    const typename C::I h{{z0 + y0, z0 + y1, z1 + y0, z1 + y1}};
    const AxisLanes<C> edge{h, cell.fx, cell.fx1, cell.wx};
    const F edges = Edge3<C>(edge, h, cell.fy, cell.fz);
    // Lane 0: the face at iz, lane 1: the face at iz + 1.
    const F faces = Lerp(cell.wy, C::Even(edges), C::Odd(edges));
    return Lerp(cell.wz, C::Lane0(faces), C::Lane1(faces));
}

// ---- One point ------------------------------------------------------------------

// The noise of D axes (0: none, which is 0) at one point.
template <int D> QOR_NOISE_INLINE float GNoiseOf(float x, float y, float z)
{
    if constexpr (D == 1) return Noise1<PlainLanes>(Axis(x));
    if constexpr (D == 2) return Noise2<PlainLanes>(Axis(x), Axis(y));
    if constexpr (D == 3) return GNoise3Of<NativeCorners>(x, y, z);
    return 0.0f;
}

struct GNoiseAt {
    float x, y, z;
    template <int D> QOR_NOISE_INLINE float operator()(AxisCount<D>) const
    {
        return GNoiseOf<D>(x, y, z);
    }
};

inline float GNoise(int dimension, float x, float y, float z)
{
    return WithAxisCount(dimension, GNoiseAt{x, y, z});
}

inline float NormalizeGNoise(int dimension, float x, float y, float z)
{
    return (GNoise(dimension, x, y, z) + 1.0f) * 0.5f;
}

QOR_LANES_END
