// The compiler's <immintrin.h>, which in Microsoft mode declares only the
// intrinsics of the instruction sets enabled (the Microsoft compiler declares
// them all): where AVX-512F is, also those of AVX-512 BW and DQ, whose mask
// types and functions xsimd's AVX-512F code names.
#pragma once
#include_next <immintrin.h>

#if defined(__AVX512F__)
#include <avx512bwintrin.h>
#include <avx512dqintrin.h>
#endif
