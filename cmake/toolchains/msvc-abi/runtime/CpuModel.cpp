// The processor description that the compiler's __builtin_cpu_init and
// __builtin_cpu_supports read, which compiler-rt supplies elsewhere (this
// toolchain has no compiler-rt for Windows). Only the features the project
// asks for are described, each only where the processor has it and the
// operating system saves its registers (XCR0).
#include <cpuid.h>

extern "C" {

struct __qor_cpu_model {
    unsigned int __cpu_vendor; // nonzero once filled in
    unsigned int __cpu_type;
    unsigned int __cpu_subtype;
    unsigned int __cpu_features[1]; // bit i: feature i of the compiler's list
};
__qor_cpu_model __cpu_model;

void __cpu_indicator_init()
{
    constexpr unsigned kVendorOther = 3;
    constexpr unsigned kAvx2 = 1u << 10, kAvx512F = 1u << 15;
    if (__cpu_model.__cpu_vendor != 0) return;
    unsigned features = 0;
    unsigned a, b, c, d;
    const bool leaf7 = __get_cpuid_max(0, nullptr) >= 7;
    __cpuid(1, a, b, c, d);
    const bool osxsave = (c & bit_OSXSAVE) != 0, avx = (c & bit_AVX) != 0;
    if (leaf7 && osxsave && avx) {
        unsigned xcr0, xcr0High;
        __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
        __cpuid_count(7, 0, a, b, c, d);
        // YMM state (bits 1, 2); and the opmask and ZMM states (bits 5 to 7).
        if ((xcr0 & 0x6) == 0x6 && (b & bit_AVX2) != 0) features |= kAvx2;
        if ((xcr0 & 0xe6) == 0xe6 && (b & bit_AVX512F) != 0) features |= kAvx512F;
    }
    __cpu_model.__cpu_features[0] = features;
    __cpu_model.__cpu_vendor = kVendorOther;
}
}

// Filled in when the module starts, as compiler-rt does, so that the calls
// of __builtin_cpu_init after it only read.
namespace {
const bool filled = (__cpu_indicator_init(), true);
}
