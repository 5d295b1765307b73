// The batch kernels in the SIMD lanes of one instruction set. CMake compiles
// this one source once per lane path, with that path's compiler flags:
//   QOR_BATCH_ARCH     the xsimd architecture (sse2, avx2, avx512f, neon64);
//   QOR_LANE_TARGET    the lane namespace (sse2, avx2, avx512, avx512vbmi,
//                      neon), which
//                      holds every inline function of the library's headers
//                      as this file sees them, and its kernel table kKernels.
//
// So every function this object defines is named in its own namespace, and
// no copy built for one instruction set can stand in for another's at link
// time (Library.LaneObjectsDefineOnlyTheirNamespace checks the symbol tables).
#if defined(QOR_BATCH_ROWS_SIMD128)
// WebAssembly SIMD128, for which xsimd has no lanes: the project's own.
#include "shaders/Simd128LanesImpl.h"
#else
#include <xsimd/xsimd.hpp>
#endif

#include "shaders/BatchImpl.h"

QOR_LANES_BEGIN

#if !defined(QOR_BATCH_ROWS_SIMD128)
namespace {

using Arch = xsimd::QOR_BATCH_ARCH;

// xsimd's lanes, with the operations of PlainLanes. Packed addition,
// subtraction, multiplication and Divide round as the scalar ones do;
// truncation and conversion match the scalar conversions inside the lattice,
// the only range they are applied to.
struct SimdLanes {
    using F = xsimd::batch<float, Arch>;
    using I = xsimd::batch<std::int32_t, Arch>;
    static constexpr int Size = static_cast<int>(F::size);

    static F Load(const float* p) { return F::load_unaligned(p); }
    static void Store(float* p, F v) { v.store_unaligned(p); }
    static F Abs(F v) { return xsimd::abs(v); }
    static bool AllInLattice(F v) { return xsimd::all(xsimd::abs(v) < F(kInt32Limit)); }
    static I Truncate(F v) { return xsimd::batch_cast<std::int32_t>(v); }
    static F ToFloat(I i) { return xsimd::batch_cast<float>(i); }
    using M = typename F::batch_bool_type;
    static I DecrementWhere(I n, M m) { return n - Truncate(xsimd::select(m, F(1.0f), F(0.0f))); }
    static F Select(M m, F a, F b) { return xsimd::select(m, a, b); }
    static M AndNot(M a, M b) { return a & ~b; }
    static M Or(M a, M b) { return a | b; }
    // Not v != v: xsimd's AVX inequality is the ordered one, false for NaN.
    static M IsNaN(F v) { return ~(v == v); }
    // Double lanes: half as many as float lanes. Widening is exact; narrowing
    // and the conversions round as the scalar ones do.
    using D = xsimd::batch<double, Arch>;
    using DM = typename D::batch_bool_type;
    QOR_NOISE_INLINE static void Widen(F v, D& lo, D& hi);
    QOR_NOISE_INLINE static F Narrow(D lo, D hi);
    QOR_NOISE_INLINE static D TruncateD(D v);
    static D SelectD(DM m, D a, D b) { return xsimd::select(m, a, b); }
    static bool AllTurnsInRange(D lo, D hi)
    {
        const D limit(static_cast<double>(kInt32Limit));
        return xsimd::all(xsimd::abs(lo) < limit) && xsimd::all(xsimd::abs(hi) < limit);
    }
    // xsimd 8 divides NEON floats by a refined reciprocal estimate, which is
    // not the correctly rounded quotient: 64-bit ARM has a true division.
    static F Divide(F a, F b)
    {
#if defined(__aarch64__) || defined(_M_ARM64)
        return F(vdivq_f32(a, b));
#else
        return a / b;
#endif
    }
    // The table in registers where the byte permutes are (AVX-512 VBMI: on
    // the AMD EPYC measured, Zen 5, 7-11% faster than the gather in the noise
    // and Fbm benches), else a hardware gather where there is one (3% faster
    // than the lane-by-lane lookup on AVX2, 8% on AVX-512; for the gradient
    // rows, six gathers a row pair cost twice the row loads below), else lane
    // by lane.
    static I PermPair(I i)
    {
#if defined(QOR_BATCH_ROWS_AVX512) && defined(__AVX512VBMI__)
        // The permutation's 256 bytes in four registers, and every lane's
        // bytes i and i + 1 (mod 256) looked up at once: two two-table byte
        // permutes over 128 entries each, bit 7 of the index choosing
        // between them; the other bytes of the lane are masked off.
        const unsigned char* table = kNoisePermutationTail.entry;
        const __m512i t0 = _mm512_loadu_si512(table), t1 = _mm512_loadu_si512(table + 64);
        const __m512i t2 = _mm512_loadu_si512(table + 128), t3 = _mm512_loadu_si512(table + 192);
        const __m512i next =
            _mm512_and_si512(_mm512_add_epi32(i, _mm512_set1_epi32(1)), _mm512_set1_epi32(255));
        const __m512i index = _mm512_or_si512(i, _mm512_slli_epi32(next, 16));
        const __m512i low = _mm512_permutex2var_epi8(t0, index, t1);
        const __m512i high = _mm512_permutex2var_epi8(t2, index, t3);
        const __m512i bytes = _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
        return _mm512_and_si512(bytes, _mm512_set1_epi32(0x00FF00FF));
#elif defined(QOR_BATCH_ROWS_AVX512)
        return _mm512_i32gather_epi32(i, PermutationPairs.entry, 4);
#elif defined(QOR_BATCH_ROWS_AVX2)
        return _mm256_i32gather_epi32(PermutationPairs.entry, i, 4);
#else
        alignas(64) std::int32_t k[Size];
        i.store_aligned(k);
#pragma GCC unroll 16
        for (std::int32_t& v : k)
            v = PermutationPairs.entry[v];
        return I::load_aligned(k);
#endif
    }
    QOR_NOISE_INLINE static RowPairLanes<F> Rows(I h);
    static bool SharedLane(I i, std::int32_t& value)
    {
        value = i.get(0);
        return xsimd::all(i == I(value));
    }
};

// ---- Gradient rows ------------------------------------------------------------
//
// The short loops below are unrolled (GCC and clang read the pragma), so
// that the rows stay in registers.
//
// Rows h and h + 1 of every lane's hash, as gx, gy and gz lanes: each lane's
// padded 16-byte rows are loaded whole and the rows transposed into
// components, which costs a fraction of three gathers per row. On the AMD
// EPYC measured (Zen 5) the vector shuffles bound the fetch, not the index
// extracts: forming the row offsets in one vector shift, or reading them
// back through memory, took 14% of the AVX2 instructions and no time; rows
// broadcast by loads and joined by blends in place of the cross-lane
// permutes cost 8% (AVX2) and 33% (AVX-512) more, and AVX-512 gathers of
// the components 2.2 times the loads.

using RowPair = RowPairLanes<SimdLanes::F>;
using RowLanes = GradientRowLanes<SimdLanes::F>;

const float* RowAddress(std::int32_t h) { return &kHashedGradients.row[h].gx; }

#if defined(QOR_BATCH_ROWS_SSE2)

void SimdLanes::Widen(F v, D& lo, D& hi)
{
    lo = _mm_cvtps_pd(v);
    hi = _mm_cvtps_pd(_mm_movehl_ps(v, v));
}

SimdLanes::F SimdLanes::Narrow(D lo, D hi)
{
    return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
}

SimdLanes::D SimdLanes::TruncateD(D v) { return _mm_cvtepi32_pd(_mm_cvttpd_epi32(v)); }

QOR_NOISE_INLINE RowLanes Transpose(__m128 r0, __m128 r1, __m128 r2, __m128 r3)
{
    const TransposedRows t = TransposeRows(r0, r1, r2, r3);
    return {t.gx, t.gy, t.gz};
}

QOR_NOISE_INLINE RowPair SimdLanes::Rows(I h)
{
    alignas(16) std::int32_t k[4];
    h.store_aligned(k);
    const float *a = RowAddress(k[0]), *b = RowAddress(k[1]);
    const float *c = RowAddress(k[2]), *d = RowAddress(k[3]);
    return {
        Transpose(_mm_load_ps(a), _mm_load_ps(b), _mm_load_ps(c), _mm_load_ps(d)),
        Transpose(_mm_load_ps(a + 4), _mm_load_ps(b + 4), _mm_load_ps(c + 4), _mm_load_ps(d + 4))};
}

#elif defined(QOR_BATCH_ROWS_AVX2)

void SimdLanes::Widen(F v, D& lo, D& hi)
{
    lo = _mm256_cvtps_pd(_mm256_castps256_ps128(v));
    hi = _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1));
}

SimdLanes::F SimdLanes::Narrow(D lo, D hi)
{
    return _mm256_set_m128(_mm256_cvtpd_ps(hi), _mm256_cvtpd_ps(lo));
}

SimdLanes::D SimdLanes::TruncateD(D v) { return _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(v)); }

// The rows of lanes j and j + 4 in the two 128-bit halves of each input.
QOR_NOISE_INLINE RowLanes Transpose(__m256 r0, __m256 r1, __m256 r2, __m256 r3)
{
    const __m256 xy01 = _mm256_unpacklo_ps(r0, r1), xy23 = _mm256_unpacklo_ps(r2, r3);
    const __m256 zw01 = _mm256_unpackhi_ps(r0, r1), zw23 = _mm256_unpackhi_ps(r2, r3);
    return {_mm256_shuffle_ps(xy01, xy23, 0x44), _mm256_shuffle_ps(xy01, xy23, 0xEE),
            _mm256_shuffle_ps(zw01, zw23, 0x44)};
}

// One 32-byte load holds a lane's rows h and h + 1.
QOR_NOISE_INLINE RowPair SimdLanes::Rows(I h)
{
    alignas(32) std::int32_t k[8];
    h.store_aligned(k);
    __m256 pair[8];
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j)
        pair[j] = _mm256_loadu_ps(RowAddress(k[j]));
    // Transposed as loaded, lanes 0-3 and 4-7 each hold rows h in the lower
    // half and h + 1 in the upper; one cross-lane permute a component and row
    // then sorts them (6 a call where permuting the loads took 8: 4% faster).
    const RowLanes front = Transpose(pair[0], pair[1], pair[2], pair[3]);
    const RowLanes back = Transpose(pair[4], pair[5], pair[6], pair[7]);
    const auto lower = [](__m256 a, __m256 b) { return _mm256_permute2f128_ps(a, b, 0x20); };
    const auto upper = [](__m256 a, __m256 b) { return _mm256_permute2f128_ps(a, b, 0x31); };
    return {{lower(front.gx, back.gx), lower(front.gy, back.gy), lower(front.gz, back.gz)},
            {upper(front.gx, back.gx), upper(front.gy, back.gy), upper(front.gz, back.gz)}};
}

#elif defined(QOR_BATCH_ROWS_AVX512)

void SimdLanes::Widen(F v, D& lo, D& hi)
{
    const __m512d bits = _mm512_castps_pd(v);
    lo = _mm512_cvtps_pd(_mm256_castpd_ps(_mm512_castpd512_pd256(bits)));
    hi = _mm512_cvtps_pd(_mm256_castpd_ps(_mm512_extractf64x4_pd(bits, 1)));
}

SimdLanes::F SimdLanes::Narrow(D lo, D hi)
{
    const __m512d low = _mm512_castpd256_pd512(_mm256_castps_pd(_mm512_cvtpd_ps(lo)));
    return _mm512_castpd_ps(_mm512_insertf64x4(low, _mm256_castps_pd(_mm512_cvtpd_ps(hi)), 1));
}

SimdLanes::D SimdLanes::TruncateD(D v) { return _mm512_cvtepi32_pd(_mm512_cvttpd_epi32(v)); }

// The rows of lanes j, j + 4, j + 8 and j + 12 in the four 128-bit blocks.
QOR_NOISE_INLINE RowLanes Transpose(__m512 r0, __m512 r1, __m512 r2, __m512 r3)
{
    const __m512 xy01 = _mm512_unpacklo_ps(r0, r1), xy23 = _mm512_unpacklo_ps(r2, r3);
    const __m512 zw01 = _mm512_unpackhi_ps(r0, r1), zw23 = _mm512_unpackhi_ps(r2, r3);
    return {_mm512_shuffle_ps(xy01, xy23, 0x44), _mm512_shuffle_ps(xy01, xy23, 0xEE),
            _mm512_shuffle_ps(zw01, zw23, 0x44)};
}

// Two 32-byte row pairs side by side.
QOR_NOISE_INLINE __m512 Join(__m256 lo, __m256 hi)
{
    const __m512d wide = _mm512_castpd256_pd512(_mm256_castps_pd(lo));
    return _mm512_castpd_ps(_mm512_insertf64x4(wide, _mm256_castps_pd(hi), 1));
}

QOR_NOISE_INLINE RowPair SimdLanes::Rows(I h)
{
    alignas(64) std::int32_t k[16];
    h.store_aligned(k);
    __m256 pair[16];
#pragma GCC unroll 16
    for (int j = 0; j < 16; ++j)
        pair[j] = _mm256_loadu_ps(RowAddress(k[j]));
    // (h_j, h_j + 1, h_j+4, h_j+4 + 1) for lanes j and j + 4, transposed for
    // lanes 0-7 and 8-15: each block of four lanes holds the components of
    // rows h or h + 1, which one shuffle a component and row puts in order
    // (6 a call where shuffling the joined loads took 8: 4-5% faster).
    __m512 front[4], back[4];
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        front[j] = Join(pair[j], pair[j + 4]);
        back[j] = Join(pair[j + 8], pair[j + 12]);
    }
    const RowLanes f = Transpose(front[0], front[1], front[2], front[3]);
    const RowLanes b = Transpose(back[0], back[1], back[2], back[3]);
    const auto lower = [](__m512 p, __m512 q) {
        return _mm512_shuffle_f32x4(p, q, _MM_SHUFFLE(2, 0, 2, 0));
    };
    const auto upper = [](__m512 p, __m512 q) {
        return _mm512_shuffle_f32x4(p, q, _MM_SHUFFLE(3, 1, 3, 1));
    };
    return {{lower(f.gx, b.gx), lower(f.gy, b.gy), lower(f.gz, b.gz)},
            {upper(f.gx, b.gx), upper(f.gy, b.gy), upper(f.gz, b.gz)}};
}

#elif defined(QOR_BATCH_ROWS_NEON)

void SimdLanes::Widen(F v, D& lo, D& hi)
{
    lo = vcvt_f64_f32(vget_low_f32(v));
    hi = vcvt_high_f64_f32(v);
}

SimdLanes::F SimdLanes::Narrow(D lo, D hi) { return vcvt_high_f32_f64(vcvt_f32_f64(lo), hi); }

SimdLanes::D SimdLanes::TruncateD(D v) { return vcvtq_f64_s64(vcvtq_s64_f64(v)); }

// A de-interleaving load puts row k's four floats into lane k of four vectors.
QOR_NOISE_INLINE RowLanes LoadRows(const float* a, const float* b, const float* c, const float* d)
{
    float32x4x4_t v{};
    v = vld4q_lane_f32(a, v, 0);
    v = vld4q_lane_f32(b, v, 1);
    v = vld4q_lane_f32(c, v, 2);
    v = vld4q_lane_f32(d, v, 3);
    return {v.val[0], v.val[1], v.val[2]};
}

QOR_NOISE_INLINE RowPair SimdLanes::Rows(I h)
{
    alignas(16) std::int32_t k[4];
    h.store_aligned(k);
    const float *a = RowAddress(k[0]), *b = RowAddress(k[1]);
    const float *c = RowAddress(k[2]), *d = RowAddress(k[3]);
    return {LoadRows(a, b, c, d), LoadRows(a + 4, b + 4, c + 4, d + 4)};
}

#else
#error "no gradient row loads for this lane path"
#endif

} // namespace
#endif

extern const batch::Kernels kKernels;
const batch::Kernels kKernels = KernelsOf<SimdLanes>;

QOR_LANES_END
