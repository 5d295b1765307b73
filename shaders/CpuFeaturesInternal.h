// What the processor and the operating system offer the batch lanes, read on
// demand (on x86-64 with CPUID and XGETBV): no code runs at load, and no
// compiler or runtime helper is involved. The lane table's CPU checks are
// expressions over these members.
#pragma once

namespace shading {
namespace cpu {

struct Features {
    bool avx2;    // AVX2, with the YMM state saved by the operating system
    bool avx512f; // AVX-512 Foundation, with the opmask and ZMM states saved
    // AVX-512 byte and word instructions and byte permutes (VBMI), with the
    // same states saved.
    bool avx512bw, avx512vbmi;
};

#if defined(QOR_CPU_PROBE)
// Reads CPUID leaves 1 and 7 and, where the operating system enables
// XSAVE, the XCR0 register. Cheap enough to call on every path choice.
Features Probe();
#else
// No probe on this architecture: its lane targets check nothing.
inline Features Probe() { return {}; }
#endif

} // namespace cpu
} // namespace shading
