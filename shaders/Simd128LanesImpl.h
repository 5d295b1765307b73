// The lanes of WebAssembly SIMD128 (four floats, four int32, two doubles a
// vector), over wasm_simd128.h: xsimd has no WebAssembly lanes. The same
// contract as every lane type (LanesImpl.h, PlainLanes): each lane performs
// one point's float operations in the order written. WebAssembly's packed
// addition, subtraction, multiplication and division, promotion and demotion
// round as the scalar operations do; truncation saturates, and is applied
// only inside the lattice and the 32-bit turn range, where it is the scalar
// conversion. Selections are bit selects on comparison masks, never min or
// max (which order -0 below +0).
//
// The kernels take eight points a group, two vectors side by side
// (TwiceLanes): under node 20 on the AMD EPYC measured, 8% (GNoise 3D) and
// 9% (Fbm 8 octaves) faster than one vector, where sixteen points were slower
// again. Only BatchKernels.cpp includes this, for the lane target simd128
// built with -msimd128.
#pragma once

#include <wasm_simd128.h>

#include <cstdint>

#include "shaders/BatchImpl.h"

QOR_LANES_BEGIN

namespace {

struct Simd128Lanes {
    // A lane mask: all ones where the condition holds.
    struct M {
        v128_t v;
        M operator&(M b) const { return {wasm_v128_and(v, b.v)}; }
        M operator|(M b) const { return {wasm_v128_or(v, b.v)}; }
        M operator~() const { return {wasm_v128_not(v)}; }
    };
    struct F {
        v128_t v;
        F() = default;
        F(float s) : v(wasm_f32x4_splat(s)) {}
        explicit F(v128_t bits) : v(bits) {}
        F operator+(F b) const { return F(wasm_f32x4_add(v, b.v)); }
        F operator-(F b) const { return F(wasm_f32x4_sub(v, b.v)); }
        F operator*(F b) const { return F(wasm_f32x4_mul(v, b.v)); }
        F operator/(F b) const { return F(wasm_f32x4_div(v, b.v)); }
        M operator<(F b) const { return {wasm_f32x4_lt(v, b.v)}; }
        M operator>(F b) const { return {wasm_f32x4_gt(v, b.v)}; }
        M operator<=(F b) const { return {wasm_f32x4_le(v, b.v)}; }
        M operator>=(F b) const { return {wasm_f32x4_ge(v, b.v)}; }
        M operator==(F b) const { return {wasm_f32x4_eq(v, b.v)}; }
        M operator!=(F b) const { return {wasm_f32x4_ne(v, b.v)}; }
    };
    struct I {
        v128_t v;
        I() = default;
        I(std::int32_t s) : v(wasm_i32x4_splat(s)) {}
        explicit I(v128_t bits) : v(bits) {}
        I operator+(I b) const { return I(wasm_i32x4_add(v, b.v)); }
        I operator-(I b) const { return I(wasm_i32x4_sub(v, b.v)); }
        I operator&(I b) const { return I(wasm_v128_and(v, b.v)); }
        I operator>>(int n) const { return I(wasm_i32x4_shr(v, static_cast<std::uint32_t>(n))); }
    };
    using DM = M;
    struct D {
        v128_t v;
        D() = default;
        D(double s) : v(wasm_f64x2_splat(s)) {}
        explicit D(v128_t bits) : v(bits) {}
        D operator+(D b) const { return D(wasm_f64x2_add(v, b.v)); }
        D operator-(D b) const { return D(wasm_f64x2_sub(v, b.v)); }
        D operator*(D b) const { return D(wasm_f64x2_mul(v, b.v)); }
        D operator/(D b) const { return D(wasm_f64x2_div(v, b.v)); }
        DM operator>(D b) const { return {wasm_f64x2_gt(v, b.v)}; }
        DM operator>=(D b) const { return {wasm_f64x2_ge(v, b.v)}; }
    };
    static constexpr int Size = 4;

    static F Load(const float* p) { return F(wasm_v128_load(p)); }
    static void Store(float* p, F v) { wasm_v128_store(p, v.v); }
    static F Abs(F v) { return F(wasm_f32x4_abs(v.v)); }
    static bool AllInLattice(F v) { return wasm_i32x4_all_true((Abs(v) < F(kInt32Limit)).v); }
    static I Truncate(F v) { return I(wasm_i32x4_trunc_sat_f32x4(v.v)); }
    static F ToFloat(I i) { return F(wasm_f32x4_convert_i32x4(i.v)); }
    // A true lane's mask is -1.
    static I DecrementWhere(I n, M m) { return I(wasm_i32x4_add(n.v, m.v)); }
    static F Select(M m, F a, F b) { return F(wasm_v128_bitselect(a.v, b.v, m.v)); }
    static M AndNot(M a, M b) { return {wasm_v128_andnot(a.v, b.v)}; }
    static M Or(M a, M b) { return a | b; }
    static M IsNaN(F v) { return v != v; }
    static void Widen(F v, D& lo, D& hi)
    {
        lo = D(wasm_f64x2_promote_low_f32x4(v.v));
        hi = D(wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(v.v, v.v, 2, 3, 2, 3)));
    }
    static F Narrow(D lo, D hi)
    {
        return F(wasm_i32x4_shuffle(wasm_f32x4_demote_f64x2_zero(lo.v),
                                    wasm_f32x4_demote_f64x2_zero(hi.v), 0, 1, 4, 5));
    }
    // Through int32, as the scalar truncation goes: -0.5 gives +0, not -0.
    static D TruncateD(D v)
    {
        return D(wasm_f64x2_convert_low_i32x4(wasm_i32x4_trunc_sat_f64x2_zero(v.v)));
    }
    static D SelectD(DM m, D a, D b) { return D(wasm_v128_bitselect(a.v, b.v, m.v)); }
    static bool AllTurnsInRange(D lo, D hi)
    {
        const v128_t limit = wasm_f64x2_splat(static_cast<double>(kInt32Limit));
        const v128_t inLo = wasm_f64x2_lt(wasm_f64x2_abs(lo.v), limit);
        const v128_t inHi = wasm_f64x2_lt(wasm_f64x2_abs(hi.v), limit);
        return wasm_i32x4_all_true(wasm_v128_and(inLo, inHi));
    }
    static F Divide(F a, F b) { return a / b; }
    // Lane by lane: SIMD128 has no gather.
    static I PermPair(I i)
    {
        const std::int32_t* pairs = PermutationPairs.entry;
        return I(wasm_i32x4_make(
            pairs[wasm_i32x4_extract_lane(i.v, 0)], pairs[wasm_i32x4_extract_lane(i.v, 1)],
            pairs[wasm_i32x4_extract_lane(i.v, 2)], pairs[wasm_i32x4_extract_lane(i.v, 3)]));
    }
    QOR_NOISE_INLINE static RowPairLanes<F> Rows(I h);
    static bool SharedLane(I i, std::int32_t& value)
    {
        value = wasm_i32x4_extract_lane(i.v, 0);
        return wasm_i32x4_all_true(wasm_i32x4_eq(i.v, wasm_i32x4_splat(value)));
    }
};

// Rows h and h + 1 of every lane's hash: each lane's padded 16-byte rows
// loaded whole, and the four rows transposed into gx, gy and gz lanes.
QOR_NOISE_INLINE GradientRowLanes<Simd128Lanes::F> TransposeRows(v128_t r0, v128_t r1, v128_t r2,
                                                                 v128_t r3)
{
    using F = Simd128Lanes::F;
    const v128_t xy01 = wasm_i32x4_shuffle(r0, r1, 0, 4, 1, 5);
    const v128_t xy23 = wasm_i32x4_shuffle(r2, r3, 0, 4, 1, 5);
    const v128_t zw01 = wasm_i32x4_shuffle(r0, r1, 2, 6, 3, 7);
    const v128_t zw23 = wasm_i32x4_shuffle(r2, r3, 2, 6, 3, 7);
    return {F(wasm_i32x4_shuffle(xy01, xy23, 0, 1, 4, 5)),
            F(wasm_i32x4_shuffle(xy01, xy23, 2, 3, 6, 7)),
            F(wasm_i32x4_shuffle(zw01, zw23, 0, 1, 4, 5))};
}

QOR_NOISE_INLINE RowPairLanes<Simd128Lanes::F> Simd128Lanes::Rows(I h)
{
    const float* a = &kHashedGradients.row[wasm_i32x4_extract_lane(h.v, 0)].gx;
    const float* b = &kHashedGradients.row[wasm_i32x4_extract_lane(h.v, 1)].gx;
    const float* c = &kHashedGradients.row[wasm_i32x4_extract_lane(h.v, 2)].gx;
    const float* d = &kHashedGradients.row[wasm_i32x4_extract_lane(h.v, 3)].gx;
    return {
        TransposeRows(wasm_v128_load(a), wasm_v128_load(b), wasm_v128_load(c), wasm_v128_load(d)),
        TransposeRows(wasm_v128_load(a + 4), wasm_v128_load(b + 4), wasm_v128_load(c + 4),
                      wasm_v128_load(d + 4))};
}

// Two vectors a lane group: eight points side by side, two independent
// chains of the same operations for the engine to interleave.
template <class L> struct TwiceLanes {
    struct M {
        typename L::M a, b;
        M operator&(M o) const { return {a & o.a, b & o.b}; }
        M operator|(M o) const { return {a | o.a, b | o.b}; }
        M operator~() const { return {~a, ~b}; }
    };
    struct F {
        typename L::F a, b;
        F() = default;
        F(float s) : a(s), b(s) {}
        F(typename L::F x, typename L::F y) : a(x), b(y) {}
        F operator+(F o) const { return {a + o.a, b + o.b}; }
        F operator-(F o) const { return {a - o.a, b - o.b}; }
        F operator*(F o) const { return {a * o.a, b * o.b}; }
        F operator/(F o) const { return {a / o.a, b / o.b}; }
        M operator<(F o) const { return {a < o.a, b < o.b}; }
        M operator>(F o) const { return {a > o.a, b > o.b}; }
        M operator<=(F o) const { return {a <= o.a, b <= o.b}; }
        M operator>=(F o) const { return {a >= o.a, b >= o.b}; }
        M operator==(F o) const { return {a == o.a, b == o.b}; }
        M operator!=(F o) const { return {a != o.a, b != o.b}; }
    };
    struct I {
        typename L::I a, b;
        I() = default;
        I(std::int32_t s) : a(s), b(s) {}
        I(typename L::I x, typename L::I y) : a(x), b(y) {}
        I operator+(I o) const { return {a + o.a, b + o.b}; }
        I operator-(I o) const { return {a - o.a, b - o.b}; }
        I operator&(I o) const { return {a & o.a, b & o.b}; }
        I operator>>(int n) const { return {a >> n, b >> n}; }
    };
    using DM = M;
    struct D {
        typename L::D a, b;
        D() = default;
        D(double s) : a(s), b(s) {}
        D(typename L::D x, typename L::D y) : a(x), b(y) {}
        D operator+(D o) const { return {a + o.a, b + o.b}; }
        D operator-(D o) const { return {a - o.a, b - o.b}; }
        D operator*(D o) const { return {a * o.a, b * o.b}; }
        D operator/(D o) const { return {a / o.a, b / o.b}; }
        DM operator>(D o) const { return {a > o.a, b > o.b}; }
        DM operator>=(D o) const { return {a >= o.a, b >= o.b}; }
    };
    static constexpr int Size = 2 * L::Size;

    static F Load(const float* p) { return {L::Load(p), L::Load(p + L::Size)}; }
    static void Store(float* p, F v)
    {
        L::Store(p, v.a);
        L::Store(p + L::Size, v.b);
    }
    static F Abs(F v) { return {L::Abs(v.a), L::Abs(v.b)}; }
    static bool AllInLattice(F v) { return L::AllInLattice(v.a) && L::AllInLattice(v.b); }
    static I Truncate(F v) { return {L::Truncate(v.a), L::Truncate(v.b)}; }
    static F ToFloat(I i) { return {L::ToFloat(i.a), L::ToFloat(i.b)}; }
    static I DecrementWhere(I n, M m)
    {
        return {L::DecrementWhere(n.a, m.a), L::DecrementWhere(n.b, m.b)};
    }
    static F Select(M m, F x, F y) { return {L::Select(m.a, x.a, y.a), L::Select(m.b, x.b, y.b)}; }
    static M AndNot(M x, M y) { return {L::AndNot(x.a, y.a), L::AndNot(x.b, y.b)}; }
    static M Or(M x, M y) { return x | y; }
    static M IsNaN(F v) { return {L::IsNaN(v.a), L::IsNaN(v.b)}; }
    // lo holds lanes 0 to 3 as doubles (the first vector), hi lanes 4 to 7.
    static void Widen(F v, D& lo, D& hi)
    {
        L::Widen(v.a, lo.a, lo.b);
        L::Widen(v.b, hi.a, hi.b);
    }
    static F Narrow(D lo, D hi) { return {L::Narrow(lo.a, lo.b), L::Narrow(hi.a, hi.b)}; }
    static D TruncateD(D v) { return {L::TruncateD(v.a), L::TruncateD(v.b)}; }
    static D SelectD(DM m, D x, D y)
    {
        return {L::SelectD(m.a, x.a, y.a), L::SelectD(m.b, x.b, y.b)};
    }
    static bool AllTurnsInRange(D lo, D hi)
    {
        return L::AllTurnsInRange(lo.a, lo.b) && L::AllTurnsInRange(hi.a, hi.b);
    }
    static F Divide(F x, F y) { return {L::Divide(x.a, y.a), L::Divide(x.b, y.b)}; }
    static I PermPair(I i) { return {L::PermPair(i.a), L::PermPair(i.b)}; }
    static RowPairLanes<F> Rows(I h)
    {
        const RowPairLanes<typename L::F> x = L::Rows(h.a), y = L::Rows(h.b);
        return {{{x.lower.gx, y.lower.gx}, {x.lower.gy, y.lower.gy}, {x.lower.gz, y.lower.gz}},
                {{x.upper.gx, y.upper.gx}, {x.upper.gy, y.upper.gy}, {x.upper.gz, y.upper.gz}}};
    }
    static bool SharedLane(I i, std::int32_t& value)
    {
        std::int32_t other = 0;
        return L::SharedLane(i.a, value) && L::SharedLane(i.b, other) && other == value;
    }
};

// The kernels' lanes.
using SimdLanes = TwiceLanes<Simd128Lanes>;

} // namespace

QOR_LANES_END
