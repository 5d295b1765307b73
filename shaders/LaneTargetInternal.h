// The namespace of the inline arithmetic. Every inline header of the library
// (the primitives, the noise, the octave loop, the lanes) puts its code in
// shading::QOR_LANE_TARGET, an inline namespace: the library's own sources
// see it as shading:: and take `base`; the kernels built for one instruction
// set (BatchKernels.cpp) set QOR_LANE_TARGET to that set's name. So each
// instruction set's copy of every function has a name of its own, and no
// copy built with wider instructions can ever stand in for the baseline's.
#pragma once

#if !defined(QOR_LANE_TARGET)
#define QOR_LANE_TARGET base
#endif

#define QOR_LANES_BEGIN                                                                            \
    namespace shading {                                                                            \
    inline namespace QOR_LANE_TARGET {
#define QOR_LANES_END                                                                              \
    }                                                                                              \
    }

// The noise of each dimension and the lane steps are inlined into every
// caller, whatever the compiler's size heuristics say: the fractal sums call
// the noise once per octave, and an out-of-line call there spills the whole
// octave state around it.
#if defined(_MSC_VER)
#define QOR_NOISE_INLINE __forceinline
#else
#define QOR_NOISE_INLINE inline __attribute__((always_inline))
#endif

// Every call in the function inlined, recursively (the kernels' entry points).
#if defined(__GNUC__) || defined(__clang__)
#define QOR_LANES_FLATTEN __attribute__((flatten))
#else
#define QOR_LANES_FLATTEN
#endif
