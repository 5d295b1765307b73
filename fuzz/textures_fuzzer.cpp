// Marble, rock and both vein textures on arbitrary float bit patterns. Each
// texture must equal its composition from the exported fractal sums, fade,
// ramp and blends, evaluated step by step as the textures are defined (the
// vein phase with its fixed mix of single and double precision), wherever
// that composition is defined: the whole-turn count of the phase fits 32
// bits, and the alternate colours take their turns exactly (below 2^24 turns).
#include <cmath>

#include "ShadingFuzz.h"
#include "host/QORMath.h"

namespace {

// One decoded input, read by both checks, so that each texture and its expected value are computed
// from the same arguments.
struct Params {
    int dimension;
    QORDirectionText3D direction;
    float x, y, z;
    int useTurbulence;
    float noiseWeight, octaves, lacunarity, gain, fadeSize;
    ColorCursor keys[5];
};

float FractalSum(bool turbulence, const Params& p)
{
    return turbulence ? Turbulence(p.dimension, p.x, p.y, p.z, p.octaves, p.lacunarity, p.gain)
                      : Fbm(p.dimension, p.x, p.y, p.z, p.octaves, p.lacunarity, p.gain);
}

float Fade(float v, float fadeSize) { return Fadeout(v, 0.0f, 1.0f, fadeSize); }

void CheckMarbleAndRock(const Params& p)
{
    const ColorCursor* k = p.keys;
    // The cast keeps the low byte alone: 256 becomes 0 and selects Fbm, while 2 selects Turbulence
    // here but Fbm in BandPhase, which asks for exactly 1.
    const unsigned char flag = static_cast<unsigned char>(p.useTurbulence);
    const Text3DRGB marble =
        MarbleShader(p.dimension, p.x, p.y, p.z, flag, p.octaves, p.lacunarity, p.gain, p.fadeSize,
                     k[0].color, k[0].position, k[1].color, k[1].position, k[2].color,
                     k[2].position, k[3].color, k[3].position, k[4].color, k[4].position);
    const float t = Fade(FractalSum(flag != 0, p), p.fadeSize);
    FUZZ_CHECK(SameColor(marble, ComputeRampColor(t, k)), "marble at t=%a", t);

    const Text3DRGB c0 = k[0].color;
    const Text3DRGB c1 = k[1].color;
    const Text3DRGB rock =
        Rock(p.dimension, p.x, p.y, p.z, flag, p.octaves, p.lacunarity, p.gain, p.fadeSize, c0, c1);
    // Keep this form of the blend: c0 * (1 - t) + c1 * t is equal on paper but rounds differently
    // in single precision.
    const Text3DRGB want{((c1.r - c0.r) * t) + c0.r, ((c1.g - c0.g) * t) + c0.g,
                         ((c1.b - c0.b) * t) + c0.b};
    FUZZ_CHECK(SameColor(rock, want), "rock at f=%a", t);
}

// When `defined` is false, `a` is still the unreduced phase and `m` says nothing. Otherwise `m` is
// the turn count cut toward zero.
struct Phase {
    bool defined;
    float a;
    int m;
};

Phase BandPhase(const Params& p)
{
    // Any direction other than DirectionX and DirectionY falls through to z, including values that
    // are no enumerator.
    const float c = p.direction == DirectionX   ? std::fabs(p.x)
                    : p.direction == DirectionY ? std::fabs(p.y)
                                                : std::fabs(p.z);
    const float n = FractalSum((p.useTurbulence & 0xFF) == 1, p);
    // The weighted sum is formed in single precision and only the product with QORPI in double;
    // widening earlier would change the last bits.
    float a = static_cast<float>(static_cast<double>((n * p.noiseWeight) + c) * QORPI);
    const double turns = static_cast<double>(a) / QOR2PI;
    // Written as a negated range so that NaN is rejected too. The cast truncates, so -2147483648.5
    // still fits an int, which is why the lower bound lies one further out.
    if (!(turns > -2147483649.0 && turns < 2147483648.0)) return {false, a, 0};
    const int m = static_cast<int>(turns);
    // Only positive turns are taken off. A sum of 5 gives 5 pi, m = 2 and a = pi; a sum of -3
    // gives m = -1 and keeps a = -3 pi.
    if (m > 0) a = static_cast<float>(static_cast<double>(a) - (static_cast<double>(m) * QOR2PI));
    return {true, a, m};
}

Text3DRGB VeinPatternAt(Text3DRGB (*texture)(int, QORDirectionText3D, float, float, float, int,
                                             float, float, float, float, float, Text3DRGB, float,
                                             Text3DRGB, float, Text3DRGB, float, Text3DRGB, float,
                                             Text3DRGB, float),
                        const Params& p)
{
    const ColorCursor* k = p.keys;
    return texture(p.dimension, p.direction, p.x, p.y, p.z, p.useTurbulence, p.noiseWeight,
                   p.octaves, p.lacunarity, p.gain, p.fadeSize, k[0].color, k[0].position,
                   k[1].color, k[1].position, k[2].color, k[2].position, k[3].color, k[3].position,
                   k[4].color, k[4].position);
}

void CheckVeins(const Params& p)
{
    // Both textures run before the phase is judged, so inputs without a defined phase still
    // exercise them, though no result is compared.
    const Text3DRGB vein = VeinPatternAt(VeinPattern, p);
    const Text3DRGB alternate = VeinPatternAt(VeinAlternateColorPattern, p);
    const Phase phase = BandPhase(p);
    if (!phase.defined) return;

    const double wa = static_cast<double>(phase.a);
    // The value rises to 1 at QORPI and falls again: 0.5 QORPI and 1.5 QORPI both give 0.5. A
    // negative phase takes the first branch and gives a negative value; one above QOR2PI takes
    // neither and stays 0.
    float v = 0.0f;
    if (QORPI >= wa)
        v = static_cast<float>(wa / QORPI);
    else if (wa > QORPI && QOR2PI >= wa)
        v = 1.0f - static_cast<float>((wa - QORPI) / QORPI);
    const Text3DRGB want = ComputeRampColor(Fade(v, p.fadeSize), p.keys);
    FUZZ_CHECK(SameColor(vein, want), "vein: a=%a m=%d v=%a", phase.a, phase.m, v);

    // Packs the present keys together. Key 0 is the base colour and stays whatever its position;
    // with keys 2 and 4 absent, cursors[1] is key 1, cursors[2] is key 3 and count is 2.
    ColorCursor cursors[5];
    cursors[0] = p.keys[0];
    int count = 0;
    for (int k = 1; k < 5; ++k)
        if (p.keys[k].position != -1.0f) cursors[++count] = p.keys[k];
    // No alternate colour would mean a modulus of 0, and beyond 2^24 the conversion of m to float
    // can round: 2^24 + 1 becomes 2^24 and would select another key.
    if (count == 0 || phase.m > (1 << 24) || phase.m < -(1 << 24)) return;
    // With m = 7 and count = 3 the remainder is 1, so j = 2.
    const float s = Mod(static_cast<float>(phase.m), static_cast<float>(count));
    const int j = static_cast<int>(s) + 1;
    // Slots past `count` are never filled, so j must be in range before it indexes; a negative
    // remainder from a negative m would fail here.
    FUZZ_CHECK(j >= 1 && j <= count, "m=%d count=%d j=%d", phase.m, count, j);
    const ColorCursor& key = cursors[j];
    const float a = phase.a;
    const Text3DRGB base = p.keys[0].color;
    // Half-width of the plain part of the band: position 0.25 gives h = 0.75 pi, so the blend
    // climbs from there to pi and mirrors back down to 1.25 pi.
    const float h = static_cast<float>(static_cast<double>(1.0f - key.position) * QORPI);
    const double wh = static_cast<double>(h);
    // Black remains if no band matches, as with a NaN position, where h is NaN and all four tests
    // fail.
    Text3DRGB result{0.0f, 0.0f, 0.0f};
    if (h >= a) result = MixRGB(base, key.color, 0.0f);
    if (a > h && QORPI >= wa) {
        // This difference is taken in float and then widened, whereas the falling side below
        // subtracts in double; making the two alike would alter the rounding. For h = 0.75 pi, a =
        // 0.875 pi gives u = 0.5.
        const float u = static_cast<float>(static_cast<double>(a - h) / (QORPI - wh));
        result = MixRGB(base, key.color, Fade(u, p.fadeSize));
    }
    if (wa > QORPI && QOR2PI - wh >= wa) {
        const float u = static_cast<float>((wa - QORPI) / (QORPI - wh));
        result = MixRGB(base, key.color, Fade(1.0f - u, p.fadeSize));
    }
    if (wa > QOR2PI - wh) result = MixRGB(base, key.color, 0.0f);
    FUZZ_CHECK(SameColor(alternate, result), "alternate: a=%a m=%d h=%a key=%d", a, phase.m, h, j);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    Params p;
    p.dimension = in.Dimension();
    // Mostly the three axes; now and then any int, which acts as z.
    const std::uint8_t axis = in.Byte();
    // Values 0 to 239 give each axis 80 of the 256 byte values; the other 16 read a whole int.
    p.direction = static_cast<QORDirectionText3D>(axis < 240 ? axis % 3 : in.Int());
    p.x = in.Float();
    p.y = in.Float();
    p.z = in.Float();
    // The low byte decides for the veins (1: Turbulence), any non-zero byte for marble and rock.
    const int low = in.Byte();
    // `low` is read in a statement of its own because the operands of | have no fixed order of
    // evaluation.
    p.useTurbulence = low | (in.Byte() << 8);
    p.noiseWeight = in.Float();
    p.octaves = in.Float();
    p.lacunarity = in.Float();
    p.gain = in.Float();
    p.fadeSize = in.Float();
    const std::uint8_t absent = in.Byte();
    for (int k = 0; k < 5; ++k) {
        p.keys[k].color = Color(in);
        // Bit k drops key k, and a dropped key reads no float: absent = 20 drops keys 2 and 4.
        p.keys[k].position = (absent & (1u << k)) ? -1.0f : in.Float();
    }
    CheckMarbleAndRock(p);
    CheckVeins(p);
    return 0;
}
