// What the processor and the operating system offer the batch lanes on
// x86-64, read on demand with CPUID and XGETBV: no code runs at load, and no
// compiler or runtime helper is involved.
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

// Reads CPUID leaves 1 and 7 and, where the operating system enables
// XSAVE, the XCR0 register. Cheap enough to call on every path choice.
Features Probe();

} // namespace cpu
} // namespace shading
