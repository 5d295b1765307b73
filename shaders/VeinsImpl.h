// The vein textures' band steps, inline, for the library's own sources:
// the phase of a point from its fractal sum, the triangle wave over one turn,
// and the alternate bands. Veins.cpp exports the textures; the batch kernels
// take the band value in lanes (BandValueOf) and the same steps one point at
// a time where a group leaves the lanes' range. The band phase mixes single
// and double precision at fixed steps; each widening and each rounding back
// below is part of the result.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "host/QORMath.h"
#include "shaders/FractalNoiseImpl.h"
#include "shaders/TextureImpl.h"

QOR_LANES_BEGIN

// Under IEEE 754 narrowing rounds to nearest and overflows to +-inf, so every
// double below has a defined float result.
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "the phase arithmetic assumes IEEE 754 binary32 and binary64");

inline double Wide(float v) { return static_cast<double>(v); }
inline float Narrow(double v) { return static_cast<float>(v); }

// The coordinate across the bands, as a magnitude: the pattern mirrors about
// the plane where it is 0. Every direction other than x and y is z.
inline float AxisValue(QORDirectionText3D direction, float x, float y, float z)
{
    switch (direction) {
    case DirectionX: return std::fabs(x);
    case DirectionY: return std::fabs(y);
    default: return std::fabs(z);
    }
}

// Only a flag whose low eight bits are 1 (1, 257, ...) selects Turbulence; 2 is Fbm.
inline bool VeinUsesTurbulence(int useTurbulence)
{
    return (static_cast<unsigned>(useTurbulence) & 0xFFu) == 1u;
}

// ---- The band in lanes, one and many ------------------------------------------
//
// Selections are made on doubles that hold floats exactly, so each is the
// float selection itself.

// The phase n * noiseWeight + c (c the axis value), widened, times pi,
// rounded back to float and widened again, in two halves of double lanes.
template <class L>
QOR_NOISE_INLINE void WidePhaseOf(typename L::F n, typename L::F c, float noiseWeight,
                                  typename L::D& lo, typename L::D& hi)
{
    using D = typename L::D;
    const D pi(QORPI);
    L::Widen((n * typename L::F(noiseWeight)) + c, lo, hi);
    L::Widen(L::Narrow(lo * pi, hi * pi), lo, hi);
}

// The phase less m whole turns of 2 pi where m > 0, rounded to float.
template <class L>
QOR_NOISE_INLINE typename L::F ReducedPhaseOf(typename L::D lo, typename L::D hi, typename L::D mlo,
                                              typename L::D mhi)
{
    using D = typename L::D;
    const D twoPi(QOR2PI), zero(0.0);
    return L::Narrow(L::SelectD(mlo > zero, lo - (mlo * twoPi), lo),
                     L::SelectD(mhi > zero, hi - (mhi * twoPi), hi));
}

// Triangle wave over one turn: 0 at 0, 1 at pi, 0 at 2 pi. Each quotient is
// rounded to float before use. Past 2 pi (a reduced phase that rounded up to
// the float above 2 pi) and for NaN the value is 0. Both halves are computed
// and one is chosen by selection: which half a sample falls in is as good as
// random, and a branch on it would be mispredicted on half of all samples.
template <class L> QOR_NOISE_INLINE typename L::F TriangleOf(typename L::F a)
{
    using D = typename L::D;
    const D pi(QORPI), twoPi(QOR2PI), zero(0.0);
    D lo, hi;
    L::Widen(a, lo, hi);
    const typename L::F rising = L::Narrow(lo / pi, hi / pi);
    const typename L::F falling = typename L::F(1.0f) - L::Narrow((lo - pi) / pi, (hi - pi) / pi);
    D rlo, rhi, flo, fhi;
    L::Widen(rising, rlo, rhi);
    L::Widen(falling, flo, fhi);
    const auto half = [&](D w, D r, D f) {
        const D upper = L::SelectD((w > pi) & (twoPi >= w), f, zero);
        return L::SelectD(pi >= w, r, upper);
    };
    return L::Narrow(half(lo, rlo, flo), half(hi, rhi, fhi));
}

// The band value of every lane from its fractal sum n and its coordinate
// across the bands (before its magnitude is taken). The whole turns are
// truncated in lanes only where every lane's count lies within the 32-bit
// range; otherwise inRange is false and the result is not formed.
template <class L>
QOR_NOISE_INLINE typename L::F BandValueOf(typename L::F n, typename L::F axis, float noiseWeight,
                                           bool& inRange)
{
    using D = typename L::D;
    const D twoPi(QOR2PI);
    D lo, hi;
    WidePhaseOf<L>(n, L::Abs(axis), noiseWeight, lo, hi);
    const D qlo = lo / twoPi, qhi = hi / twoPi;
    inRange = L::AllTurnsInRange(qlo, qhi);
    if (!inRange) return typename L::F(0.0f);
    return TriangleOf<L>(ReducedPhaseOf<L>(lo, hi, L::TruncateD(qlo), L::TruncateD(qhi)));
}

// ---- One point --------------------------------------------------------------

struct BandPhase {
    float a; // the phase, reduced into its turn when m > 0
    int m;   // whole turns of 2 pi, truncated toward zero
};

// One turn is 2 units of n * noiseWeight + c: n is the fractal sum, c the
// axis value. The whole turns saturate beyond the 32-bit range; a NaN phase
// gives 0. Below one turn, and for a negative phase, the phase stays as it is.
inline BandPhase BandPhaseOf(float n, float c, float noiseWeight)
{
    double lo, hi;
    WidePhaseOf<PlainLanes>(n, c, noiseWeight, lo, hi);
    const int m = shading::TruncateToInt(lo / QOR2PI);
    return {ReducedPhaseOf<PlainLanes>(lo, hi, static_cast<double>(m), 0.0), m};
}

inline float BandValue(float a) { return TriangleOf<PlainLanes>(a); }

inline BandPhase ComputeBandPhase(int dimension, QORDirectionText3D direction, float x, float y,
                                  float z, int useTurbulence, float noiseWeight, float octaves,
                                  float lacunarity, float gain)
{
    const float c = AxisValue(direction, x, y, z);
    const float n = shading::FractalSum(VeinUsesTurbulence(useTurbulence), dimension, x, y, z,
                                        octaves, lacunarity, gain);
    return BandPhaseOf(n, c, noiseWeight);
}

// VeinCursors: the base key, then the present alternate keys packed behind it
// in parameter order. Slots past count stay zero and are never read.
struct VeinCursors {
    ColorCursor key[shading::kRampKeyCount];
    int count;
};

inline VeinCursors PackAlternates(const shading::RampKeys& keys)
{
    VeinCursors v{};
    v.key[0] = keys.key[0];
    for (int k = 1; k < shading::kRampKeyCount; ++k) {
        if (shading::IsPresent(keys.key[k].position)) v.key[++v.count] = keys.key[k];
    }
    return v;
}

// Turn m takes present key (m mod count) + 1, counting from 1; count > 0.
inline int AlternateIndex(int m, int count)
{
    const float s = shading::Mod(shading::ToFloat(m), shading::ToFloat(count));
    const int i = shading::TruncateToInt(s);
    if (i >= 0 && i < count) return i + 1;
    // Beyond 2^24 turns float(m) and the quotient inside Mod are rounded: with
    // three keys, some turns above about 5e7 give s outside 0..3 (from -125 to
    // 128). Those turns take the integer remainder, so no slot outside the
    // packed keys is read.
    return ((m % count) + count) % count + 1;
}

// The start of the alternate band in the turn: (1 - position) * pi. The band
// runs from h to 2 pi - h, centred on pi.
inline float BandStart(float position) { return Narrow(Wide(1.0f - position) * QORPI); }

// Four tests in order, each overwriting the result when it holds; none holds
// for a NaN phase (or a NaN width at the middle of the turn), which leaves
// black. MixRGB(base, alt, 0) is base copied whole, written as such.
inline Text3DRGB AlternateBandColor(float a, float h, Text3DRGB base, Text3DRGB alt, float fadeSize)
{
    const double wa = Wide(a);
    const double wh = Wide(h);
    Text3DRGB result = shading::kBlack;
    if (h >= a) result = base;
    if (a > h && QORPI >= wa) {
        const float u = Narrow(Wide(a - h) / (QORPI - wh));
        result = shading::MixRGB(base, alt, shading::FadePattern(u, fadeSize));
    }
    if (wa > QORPI && QOR2PI - wh >= wa) {
        const float u = Narrow((wa - QORPI) / (QORPI - wh));
        result = shading::MixRGB(base, alt, shading::FadePattern(1.0f - u, fadeSize));
    }
    if (wa > QOR2PI - wh) result = base;
    return result;
}

// Whether any of keys 1..4 is present; without one, VeinAlternateColorPattern
// is the base colour everywhere.
inline bool HasAlternates(const ColorCursor* keys)
{
    for (int k = 1; k < kRampKeyCount; ++k)
        if (IsPresent(keys[k].position)) return true;
    return false;
}

QOR_LANES_END
