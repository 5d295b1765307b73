// Vein textures: parallel bands stacked along one axis and bent by fractal
// noise. The band phase mixes single and double precision at fixed steps; each
// widening and each rounding back below is part of the result.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "host/QORMath.h"
#include "shaders/BatchImpl.h"
#include "shaders/FractalNoiseImpl.h"
#include "shaders/TextureImpl.h"

namespace {

// Under IEEE 754 narrowing rounds to nearest and overflows to +-inf, so every
// double below has a defined float result.
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "the phase arithmetic assumes IEEE 754 binary32 and binary64");

double Wide(float v) { return static_cast<double>(v); }
float Narrow(double v) { return static_cast<float>(v); }

// The coordinate across the bands, as a magnitude: the pattern mirrors about
// the plane where it is 0. Every direction other than x and y is z.
float AxisValue(QORDirectionText3D direction, float x, float y, float z)
{
    switch (direction) {
    case DirectionX: return std::fabs(x);
    case DirectionY: return std::fabs(y);
    default: return std::fabs(z);
    }
}

// Only a flag whose low eight bits are 1 (1, 257, ...) selects Turbulence; 2 is Fbm.
bool VeinUsesTurbulence(int useTurbulence)
{
    return (static_cast<unsigned>(useTurbulence) & 0xFFu) == 1u;
}

// c ? a : b, chosen on the bit patterns with an integer select, so that the
// compiler has no reason to branch; both values are computed before.
float SelectFloat(bool c, float a, float b)
{
    std::uint32_t ba, bb;
    std::memcpy(&ba, &a, sizeof ba);
    std::memcpy(&bb, &b, sizeof bb);
    const std::uint32_t r = c ? ba : bb;
    float v;
    std::memcpy(&v, &r, sizeof v);
    return v;
}

struct BandPhase {
    float a; // the phase, reduced into its turn when m > 0
    int m;   // whole turns of 2 pi, truncated toward zero
};

// One turn is 2 units of n * noiseWeight + c: n is the fractal sum, c the
// axis value.
BandPhase BandPhaseOf(float n, float c, float noiseWeight)
{
    float a = Narrow(Wide((n * noiseWeight) + c) * QORPI);
    // Saturated beyond the 32-bit range of turns; a NaN phase gives 0.
    const int m = shading::TruncateToInt(Wide(a) / QOR2PI);
    // Below one turn, and for a negative phase, the phase stays as it is.
    if (m > 0) a = Narrow(Wide(a) - (static_cast<double>(m) * QOR2PI));
    return {a, m};
}

BandPhase ComputeBandPhase(int dimension, QORDirectionText3D direction, float x, float y, float z,
                           int useTurbulence, float noiseWeight, float octaves, float lacunarity,
                           float gain)
{
    const float c = AxisValue(direction, x, y, z);
    const float n = shading::FractalSum(VeinUsesTurbulence(useTurbulence), dimension, x, y, z,
                                        octaves, lacunarity, gain);
    return BandPhaseOf(n, c, noiseWeight);
}

// Triangle wave over one turn: 0 at 0, 1 at pi, 0 at 2 pi. Each quotient is
// rounded to float before use. Past 2 pi (a reduced phase that rounded up to
// the float above 2 pi) and for NaN the value is 0.
//
// Both halves are computed and one is chosen by selection: which half a
// sample falls in is as good as random, and a branch on it would be
// mispredicted on half of all samples.
float BandValue(float a)
{
    const double wa = Wide(a);
    const float rising = Narrow(wa / QORPI);
    const float falling = 1.0f - Narrow((wa - QORPI) / QORPI);
    const float upper = SelectFloat(wa > QORPI && QOR2PI >= wa, falling, 0.0f);
    return SelectFloat(QORPI >= wa, rising, upper);
}

// VeinCursors: the base key, then the present alternate keys packed behind it
// in parameter order. Slots past count stay zero and are never read.
struct VeinCursors {
    ColorCursor key[shading::kRampKeyCount];
    int count;
};

VeinCursors PackAlternates(const shading::RampKeys& keys)
{
    VeinCursors v{};
    v.key[0] = keys.key[0];
    for (int k = 1; k < shading::kRampKeyCount; ++k) {
        if (shading::IsPresent(keys.key[k].position)) v.key[++v.count] = keys.key[k];
    }
    return v;
}

// Turn m takes present key (m mod count) + 1, counting from 1; count > 0.
int AlternateIndex(int m, int count)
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
float BandStart(float position) { return Narrow(Wide(1.0f - position) * QORPI); }

// Four tests in order, each overwriting the result when it holds; none holds
// for a NaN phase (or a NaN width at the middle of the turn), which leaves
// black. MixRGB(base, alt, 0) is base copied whole, written as such.
Text3DRGB AlternateBandColor(float a, float h, Text3DRGB base, Text3DRGB alt, float fadeSize)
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

} // namespace

Text3DRGB VeinPattern(int dimension, QORDirectionText3D direction, float x, float y, float z,
                      int useTurbulence, float noiseWeight, float octaves, float lacunarity,
                      float gain, float fadeSize, Text3DRGB color0, float position0,
                      Text3DRGB color1, float position1, Text3DRGB color2, float position2,
                      Text3DRGB color3, float position3, Text3DRGB color4, float position4)
{
    const BandPhase phase = ComputeBandPhase(dimension, direction, x, y, z, useTurbulence,
                                             noiseWeight, octaves, lacunarity, gain);
    const shading::RampKeys keys =
        shading::GatherKeys(color0, position0, color1, position1, color2, position2, color3,
                            position3, color4, position4);
    const float t = shading::FadePattern(BandValue(phase.a), fadeSize);
    return shading::ComputeRampColor(t, keys.key);
}

Text3DRGB VeinAlternateColorPattern(int dimension, QORDirectionText3D direction, float x, float y,
                                    float z, int useTurbulence, float noiseWeight, float octaves,
                                    float lacunarity, float gain, float fadeSize, Text3DRGB color0,
                                    float position0, Text3DRGB color1, float position1,
                                    Text3DRGB color2, float position2, Text3DRGB color3,
                                    float position3, Text3DRGB color4, float position4)
{
    const VeinCursors cursors =
        PackAlternates(shading::GatherKeys(color0, position0, color1, position1, color2, position2,
                                           color3, position3, color4, position4));
    // With every alternate absent there is no band to draw: the base colour
    // throughout, whatever the point (a NaN phase included).
    if (cursors.count == 0) return color0;
    const BandPhase phase = ComputeBandPhase(dimension, direction, x, y, z, useTurbulence,
                                             noiseWeight, octaves, lacunarity, gain);
    const ColorCursor& k = cursors.key[AlternateIndex(phase.m, cursors.count)];
    return AlternateBandColor(phase.a, BandStart(k.position), color0, k.color, fadeSize);
}

// The batch functions' vein colours: the same steps as above after the
// fractal sum n, which they compute in lanes.
namespace shading {
namespace batch {

bool VeinUsesTurbulence(const QORVeinParameters& p)
{
    return ::VeinUsesTurbulence(p.useTurbulence);
}

void VeinBandValues(const BandPlan& plan, const float* axis, int count, float* values)
{
    for (int k = 0; k < count; ++k)
        values[k] = BandValue(BandPhaseOf(values[k], std::fabs(axis[k]), plan.noiseWeight).a);
}

bool HasAlternates(const QORVeinParameters& p)
{
    for (int k = 1; k < kRampKeyCount; ++k)
        if (IsPresent(p.keys[k].position)) return true;
    return false;
}

void VeinAlternateColors(const QORVeinParameters& p, const float* n, const float* axis, int count,
                         Text3DRGB* out)
{
    const RampKeys keys{{p.keys[0], p.keys[1], p.keys[2], p.keys[3], p.keys[4]}};
    const VeinCursors cursors = PackAlternates(keys);
    for (int j = 0; j < count; ++j) {
        const BandPhase phase = BandPhaseOf(n[j], std::fabs(axis[j]), p.noiseWeight);
        const ColorCursor& k = cursors.key[AlternateIndex(phase.m, cursors.count)];
        out[j] = AlternateBandColor(phase.a, BandStart(k.position), p.keys[0].color, k.color,
                                    p.fadeSize);
    }
}

} // namespace batch
} // namespace shading
