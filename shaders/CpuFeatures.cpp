// The x86-64 CPU probe of CpuFeaturesInternal.h.
#include "shaders/CpuFeaturesInternal.h"

#include <cstdint>

namespace shading {
namespace cpu {
namespace {

struct Registers {
    std::uint32_t a, b, c, d;
};

Registers Cpuid(std::uint32_t leaf, std::uint32_t subleaf)
{
    Registers r;
    // cpuid writes all four; with rbx named as an output the compiler keeps
    // its callee-saved value.
    __asm__ volatile("cpuid"
                     : "=a"(r.a), "=b"(r.b), "=c"(r.c), "=d"(r.d)
                     : "a"(leaf), "c"(subleaf));
    return r;
}

std::uint64_t Xcr0()
{
    std::uint32_t low, high;
    // xgetbv with ecx = 0 reads XCR0, the state components the OS saves.
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0u));
    return (std::uint64_t{high} << 32) | low;
}

bool Has(std::uint32_t bits, std::uint32_t bit) { return (bits & (1u << bit)) != 0; }
bool HasAll(std::uint64_t bits, std::uint64_t mask) { return (bits & mask) == mask; }

// Leaf 1, ecx.
constexpr std::uint32_t kOsXsave = 27, kAvx = 28;
// Leaf 7 subleaf 0, ebx and ecx.
constexpr std::uint32_t kAvx2 = 5, kAvx512F = 16, kAvx512Bw = 30;
constexpr std::uint32_t kAvx512Vbmi = 1;
// XCR0: SSE and AVX (YMM upper halves) state; opmask, ZMM upper halves and
// ZMM16-31 state.
constexpr std::uint64_t kYmmState = 0x6, kZmmState = 0xe0;

} // namespace

Features Probe()
{
    Features f{false, false, false, false};
    const std::uint32_t maxLeaf = Cpuid(0, 0).a;
    if (maxLeaf < 7) return f;
    const Registers leaf1 = Cpuid(1, 0);
    // Without OSXSAVE, XGETBV is not available and no wide state is saved.
    if (!Has(leaf1.c, kOsXsave) || !Has(leaf1.c, kAvx)) return f;
    const std::uint64_t xcr0 = Xcr0();
    const Registers leaf7 = Cpuid(7, 0);
    const bool ymm = HasAll(xcr0, kYmmState);
    f.avx2 = ymm && Has(leaf7.b, kAvx2);
    const bool zmm = ymm && HasAll(xcr0, kZmmState);
    f.avx512f = zmm && Has(leaf7.b, kAvx512F);
    f.avx512bw = zmm && Has(leaf7.b, kAvx512Bw);
    f.avx512vbmi = zmm && Has(leaf7.c, kAvx512Vbmi);
    return f;
}

} // namespace cpu
} // namespace shading
