// The batch kernels in the SIMD lanes of one instruction set. CMake compiles
// this one source once per lane path, with that path's compiler flags:
//   QOR_BATCH_ARCH     the xsimd architecture (sse2, avx2, avx512f, neon64);
//   QOR_BATCH_KERNELS  the name of the kernel table it defines.
//
// Everything here is a template instantiated with this path's lane type or
// has internal linkage: no inline function shared with the other sources is
// emitted from this file, so code built for one instruction set never stands
// in for the baseline's.
#include <xsimd/xsimd.hpp>

#include "shaders/BatchImpl.h"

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
    static bool AllInLattice(F v)
    {
        return xsimd::all(xsimd::abs(v) < F(shading::batch::LatticeLimit));
    }
    static I Truncate(F v) { return xsimd::batch_cast<std::int32_t>(v); }
    static F ToFloat(I i) { return xsimd::batch_cast<float>(i); }
    static F Select(typename F::batch_bool_type m, F a, F b) { return xsimd::select(m, a, b); }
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
    static I Perm(I i) { return I::gather(shading::batch::PermutationLanes.entry, i); }
    // Row h of the hashed gradients holds gx, gy, gz at 4h, 4h + 1, 4h + 2.
    static F Gradient(I h, int component)
    {
        const float* rows = &shading::HashedGradients.row[0].gx;
        return F::gather(rows + component, h << 2);
    }
    static F GradientX(I h) { return Gradient(h, 0); }
    static F GradientY(I h) { return Gradient(h, 1); }
    static F GradientZ(I h) { return Gradient(h, 2); }
};

} // namespace

namespace shading {
namespace batch {

extern const Kernels QOR_BATCH_KERNELS;
const Kernels QOR_BATCH_KERNELS = KernelsOf<SimdLanes>;

} // namespace batch
} // namespace shading
