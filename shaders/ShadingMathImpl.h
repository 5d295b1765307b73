// The shading primitives, inline, for the library's own sources. The exported
// functions of Primitives.cpp forward here, so every path runs the same code.
//
// Bit-exact: each parenthesised step is one float operation, evaluated in the
// order written (the library is built with -ffp-contract=off).
#pragma once

#include <climits>
#include <cmath>

#include "shaders/LaneTargetInternal.h"
#include "shaders/QORMoxShading.h"

QOR_LANES_BEGIN

// 2^31, where the 32-bit integer range ends: every float of this magnitude or
// more is an integer, and none of them but -2^31 fits an int. Floor and the
// truncations saturate beyond it, and the noise lattice ends there.
inline constexpr float kInt32Limit = 2147483648.0f;

// In lists of (colour, float) pairs, the ramp keys and the chessboard's tile
// colours, a float of exactly -1 marks the pair absent; NaN and every other
// value mark it present.
inline constexpr float kAbsentPosition = -1.0f;
inline bool IsPresent(float position) { return position != kAbsentPosition; }

// A condition that a select takes as written. On WebAssembly, clang 14 turns
// a select between a strict comparison's own operands (x < 0 ? 0 : x) into
// f32.min or f32.max, which order -0 below +0 where the comparison takes them
// as equal; a condition passed through an empty asm is no comparison it can
// match. Elsewhere it is the condition itself.
inline bool AsWritten(bool condition)
{
#if defined(__wasm__)
    int held = condition;
    __asm__("" : "+r"(held));
    return held != 0;
#else
    return condition;
#endif
}

// Truncation toward zero to a 32-bit integer, defined for every input: NaN
// gives 0 and values beyond the range saturate to INT_MIN / INT_MAX. Within
// the range it is the plain conversion.
inline int TruncateToInt(float v)
{
    if (v != v) return 0;
    if (v >= kInt32Limit) return INT_MAX;
    if (v < -kInt32Limit) return INT_MIN;
    return static_cast<int>(v);
}

inline int TruncateToInt(double v)
{
    if (v != v) return 0;
    if (v >= static_cast<double>(kInt32Limit)) return INT_MAX;
    if (v <= -(static_cast<double>(kInt32Limit) + 1.0)) return INT_MIN;
    return static_cast<int>(v);
}

inline float ToFloat(int n) { return static_cast<float>(n); }

inline float Clamp(float x, float lo, float hi)
{
    if (lo > x) return lo;
    if (hi < x) return hi;
    return x;
}

inline int Floor(float x)
{
    // Saturated outside the 32-bit range; NaN gives 0 (and x - Floor(x) stays NaN).
    if (x != x) return 0;
    if (x >= kInt32Limit) return INT_MAX;
    if (x < -kInt32Limit) return INT_MIN;
    const int n = static_cast<int>(x);
    // A non-integral x has |x| < 2^23, so n - 1 cannot overflow.
    if (x < 0.0f && ToFloat(n) != x) return n - 1;
    return n;
}

inline float Mod(float a, float b)
{
    if (b == 0.0f) return 0.0f;
    const int q = TruncateToInt(a / b);
    const float r = a - (ToFloat(q) * b);
    if (r < 0.0f) return r + b;
    return r;
}

inline float Step(float edge, float x) { return x >= edge ? 1.0f : 0.0f; }

// Lerp and Smoothstep2 are written once for a float and for a group of
// float lanes alike (V: float or a lane type with the same operators), so the
// noise of one point and of a batch run the same formula.
template <typename V> inline V Lerp(V t, V a, V b) { return ((b - a) * t) + a; }

inline float MixFloat(float a, float b, float t)
{
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    return ((1.0f - t) * a) + (b * t);
}

inline Text3DRGB MixRGB(Text3DRGB c0, Text3DRGB c1, float t)
{
    if (t <= 0.0f) return c0;
    if (t >= 1.0f) return c1;
    const float u = 1.0f - t;
    return {(u * c0.r) + (c1.r * t), (u * c0.g) + (c1.g * t), (u * c0.b) + (c1.b * t)};
}

// The Hermite polynomial 3t^2 - 2t^3, unclamped.
template <typename V> inline V Smoothstep2(V t) { return (V(3.0f) - (t + t)) * (t * t); }

inline float Smoothstep1(float e0, float e1, float x)
{
    // Both comparisons come first, so equal edges never divide.
    if (e0 > x) return 0.0f;
    if (x >= e1) return 1.0f;
    const float t = (x - e0) / (e1 - e0);
    return Smoothstep2(t);
}

inline float Smoothpulse(float e0, float e1, float e2, float e3, float x)
{
    return Smoothstep1(e0, e1, x) - Smoothstep1(e2, e3, x);
}

inline float SmoothpulseTrain(float e0, float e1, float e2, float e3, float period, float x)
{
    return Smoothpulse(e0, e1, e2, e3, Mod(x, period));
}

// The step's divisor is the float difference 0.6f - 0.2f = 0.40000004, not the
// float nearest 0.4.
inline float Fadeout(float v, float f, float w, float s)
{
    if (s == 0.0f) return 1.0f;
    return MixFloat(v, f, Smoothstep1(0.2f, 0.6f, w / s));
}

inline float Length(float x, float y, float z) { return std::sqrt(((x * x) + (y * y)) + (z * z)); }

// A vector whose squared length underflows to 0 is left as it is.
inline void Normalize2(float* x, float* y)
{
    const float q = (*x * *x) + (*y * *y);
    if (q == 0.0f) return;
    const float l = std::sqrt(q);
    *x = *x / l;
    *y = *y / l;
}

inline void Normalize3(float* x, float* y, float* z)
{
    const float q = ((*x * *x) + (*y * *y)) + (*z * *z);
    if (q == 0.0f) return;
    const float l = std::sqrt(q);
    *x = *x / l;
    *y = *y / l;
    *z = *z / l;
}

QOR_LANES_END
