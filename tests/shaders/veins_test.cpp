// VeinPattern and VeinAlternateColorPattern: the band phase (single and double
// precision steps), the triangle wave through the ramp, and the alternate
// bands with their key rotation.
//
// The expected bits of the plane-band rows were worked out outside the
// library, step by step in binary32 and binary64 as the phase is defined; an
// evaluation in single precision throughout differs from them in every row
// from x = 2 on.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

#include "shaders/QORMoxShading.h"
#include "support/ShadingTesting.h"

using namespace shading_testing;

namespace {

constexpr Text3DRGB kBase{0.1f, 0.2f, 0.3f};
constexpr Text3DRGB kAlt1{0.9f, 0.1f, 0.1f};
constexpr Text3DRGB kAlt2{0.6f, 0.6f, 0.2f};
constexpr Text3DRGB kAlt3{0.1f, 0.8f, 0.3f};
constexpr Text3DRGB kAlt4{0.3f, 0.3f, 0.9f};

// One vein call's parameters; defaults give plane bands along x.
struct Vein {
    int dimension = 3;
    QORDirectionText3D direction = DirectionX;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int useTurbulence = 0;
    float noiseWeight = 0.0f;
    float octaves = 3.0f, lacunarity = 2.0f, gain = 0.5f;
    float fadeSize = 10.0f;
    ColorCursor keys[5] = {{kBlack, 0.0f},
                           {kWhite, 1.0f},
                           {kRed, kAbsentPosition},
                           {kRed, kAbsentPosition},
                           {kRed, kAbsentPosition}};
};

Vein AlongX(float x)
{
    Vein v;
    v.x = x;
    return v;
}

Text3DRGB Pattern(const Vein& v)
{
    const ColorCursor* k = v.keys;
    return VeinPattern(v.dimension, v.direction, v.x, v.y, v.z, v.useTurbulence, v.noiseWeight,
                       v.octaves, v.lacunarity, v.gain, v.fadeSize, k[0].color, k[0].position,
                       k[1].color, k[1].position, k[2].color, k[2].position, k[3].color,
                       k[3].position, k[4].color, k[4].position);
}

Text3DRGB Alternate(const Vein& v)
{
    const ColorCursor* k = v.keys;
    return VeinAlternateColorPattern(
        v.dimension, v.direction, v.x, v.y, v.z, v.useTurbulence, v.noiseWeight, v.octaves,
        v.lacunarity, v.gain, v.fadeSize, k[0].color, k[0].position, k[1].color, k[1].position,
        k[2].color, k[2].position, k[3].color, k[3].position, k[4].color, k[4].position);
}

Text3DRGB Grey(float v) { return {v, v, v}; }

// ---- VeinPattern ----------------------------------------------------------

// With noiseWeight 0 the bands are planes; the black-to-white ramp and fade
// size 10 show the band value itself as each channel.
TEST(VeinPattern, PlaneBandsFollowTheTriangleWave)
{
    struct Case {
        float x;
        float band;
    } const cases[] = {
        {0.0f, 0.0f},
        {0.25f, 0.25f},
        {0.5f, 0.5f},
        {1.0f, 1.0f},
        {1.5f, 0.5f},
        // One turn: float(2 pi) lies above 2 pi, and the reduction in double
        // keeps the difference.
        {2.0f, 0x1.de12cap-25f},
        {2.5f, 0x1.fffffcp-2f},
        {3.0f, 1.0f},
        {3.5f, 0x1.000004p-1f},
        {7.0f, 0x1.fffffap-1f},
        {100.5f, 0x1.00006ep-1f},
        {1000.25f, 0x1.ffeba2p-3f},
        {12345.6f, 0x1.9a6b64p-2f},
    };
    for (const Case& c : cases) {
        for (const float x : {c.x, -c.x}) {
            SCOPED_TRACE(::testing::Message() << "x " << x);
            EXPECT_SAME_COLOR(Grey(c.band), Pattern(AlongX(x)));
        }
    }
}

TEST(VeinPattern, DirectionPicksTheAxis)
{
    struct Case {
        int direction;
        float band;
    } const cases[] = {{0, 0.5f}, {1, 1.0f}, {2, 0.25f}, {5, 0.25f}, {-1, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "direction " << c.direction);
        Vein v;
        v.direction = static_cast<QORDirectionText3D>(c.direction);
        v.x = 0.5f;
        v.y = -1.0f;
        v.z = 0.25f;
        EXPECT_SAME_COLOR(Grey(c.band), Pattern(v));
    }
}

// The phase is n * noiseWeight + |c|: with two-dimensional noise and bands
// along z, a bent band equals a plane band at the shifted coordinate. The flag
// picks n: Turbulence only when its low eight bits are 1.
TEST(VeinPattern, PhaseIsNoiseTimesWeightPlusAxis)
{
    const float x = 0.47f, y = 1.7f, z = -0.8f, weight = 1.3f;
    const float fbm = Fbm(2, x, y, z, 3.0f, 2.0f, 0.5f);
    const float turbulence = Turbulence(2, x, y, z, 3.0f, 2.0f, 0.5f);
    ASSERT_NE(fbm, turbulence); // about 0.46 and 0.83
    struct Case {
        int flag;
        bool turbulence;
    } const cases[] = {{0, false}, {1, true}, {2, false}, {257, true}, {256, false}, {-255, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flag " << c.flag);
        Vein bent;
        bent.dimension = 2;
        bent.direction = DirectionZ;
        bent.x = x;
        bent.y = y;
        bent.z = z;
        bent.useTurbulence = c.flag;
        bent.noiseWeight = weight;
        Vein plane;
        plane.dimension = 2;
        plane.direction = DirectionZ;
        plane.z = ((c.turbulence ? turbulence : fbm) * weight) + std::fabs(z);
        EXPECT_SAME_COLOR(Pattern(plane), Pattern(bent));
    }
}

TEST(VeinPattern, MirrorsAboutTheAxisPlane)
{
    Vein v;
    v.dimension = 2;
    v.direction = DirectionZ;
    v.noiseWeight = 0.8f;
    v.x = 0.3f;
    v.y = -1.7f;
    for (int k = 1; k <= 40; ++k) {
        v.z = 0.173f * static_cast<float>(k);
        const Text3DRGB above = Pattern(v);
        v.z = -v.z;
        SCOPED_TRACE(::testing::Message() << "z " << v.z);
        EXPECT_SAME_COLOR(above, Pattern(v));
    }
}

TEST(VeinPattern, FadeSizeZeroGivesTheRampAtOne)
{
    Vein v;
    v.keys[0] = {kRed, 0.0f};
    v.keys[1] = {kAlt1, 0.4f};
    v.keys[2] = {kAlt3, 0.9f};
    v.fadeSize = 0.0f;
    v.noiseWeight = 0.6f;
    const Text3DRGB atOne = ComputeRampColor(1.0f, v.keys);
    for (const float x : {0.0f, 0.3f, 1.0f, 1.7f, -4.2f}) {
        SCOPED_TRACE(::testing::Message() << "x " << x);
        v.x = x;
        EXPECT_SAME_COLOR(atOne, Pattern(v));
    }
}

// A negative phase gives a negative band value, which the ramp treats as out
// of range: the first key's colour.
TEST(VeinPattern, NegativePhaseTakesTheFirstKey)
{
    Vein v; // at the origin Fbm is 0.5
    v.keys[0] = {kRed, 0.0f};
    for (const float weight : {-1.0f, -10.0f}) {
        SCOPED_TRACE(::testing::Message() << "noiseWeight " << weight);
        v.noiseWeight = weight;
        EXPECT_SAME_COLOR(kRed, Pattern(v));
    }
}

// ---- VeinAlternateColorPattern ---------------------------------------------

Vein AlternateAlongX(float x, float p1, float p2, float p3, float p4)
{
    Vein v = AlongX(x);
    v.keys[0] = {kBase, 0.77f}; // position0 takes no part
    v.keys[1] = {kAlt1, p1};
    v.keys[2] = {kAlt2, p2};
    v.keys[3] = {kAlt3, p3};
    v.keys[4] = {kAlt4, p4};
    return v;
}

// Keys 1, 3 and 4 at 0.5, key 2 absent, fade size 10. Turn m spans x from 2m
// to 2m + 2; its band runs from x = 2m + 0.5 to 2m + 1.5.
TEST(VeinAlternateColorPattern, BandsAlongX)
{
    struct Case {
        const char* what;
        float x;
        Text3DRGB expected;
    } const cases[] = {
        {"before the band", 0.1f, kBase},
        {"start of the band", 0.5f, kBase},
        {"end of the band", 1.5f, kBase},
        {"middle of turn 0: color1", 1.0f, {0x1.cccccap-1f, 0x1.99999cp-4f, 0x1.99999cp-4f}},
        {"middle of turn 1: color3", 3.0f, {0x1.99999ap-4f, 0x1.999998p-1f, 0x1.333334p-2f}},
        {"middle of turn 2: color4", 5.0f, {0x1.333332p-2f, 0x1.333334p-2f, 0x1.ccccc6p-1f}},
        {"middle of turn 3: color1", 7.0f, {0x1.ccccc2p-1f, 0x1.9999a4p-4f, 0x1.9999b0p-4f}},
        // Midway up and down the band: the midpoint of color0 and color3, to
        // within rounding (exactly 0.1, 0.5, 0.3).
        {"rising flank of turn 1", 2.75f, {0x1.999998p-4f, 0x1.fffffap-2f, 0x1.333334p-2f}},
        {"falling flank of turn 1", 3.25f, {0x1.99999ap-4f, 0x1.fffff4p-2f, 0x1.333334p-2f}},
        {"edge of the band of turn 1", 2.5f, kBase},
        {"mirrored", -3.0f, {0x1.99999ap-4f, 0x1.999998p-1f, 0x1.333334p-2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_SAME_COLOR(c.expected,
                          Alternate(AlternateAlongX(c.x, 0.5f, kAbsentPosition, 0.5f, 0.5f)));
    }
}

// With fade size 0 a band is hard-edged and shows its key's colour exactly at
// the middle of each turn: the present keys take the turns in parameter order.
TEST(VeinAlternateColorPattern, PresentKeysTakeTheTurnsInOrder)
{
    struct Case {
        const char* what;
        float p1, p2, p3, p4;
        Text3DRGB turns[6];
    } const cases[] = {
        {"all present", 0.5f, 0.5f, 0.5f, 0.5f, {kAlt1, kAlt2, kAlt3, kAlt4, kAlt1, kAlt2}},
        {"key 2 absent",
         0.5f,
         kAbsentPosition,
         0.5f,
         0.5f,
         {kAlt1, kAlt3, kAlt4, kAlt1, kAlt3, kAlt4}},
        {"keys 2 and 3",
         kAbsentPosition,
         0.5f,
         0.5f,
         kAbsentPosition,
         {kAlt2, kAlt3, kAlt2, kAlt3, kAlt2, kAlt3}},
        {"key 4 alone",
         kAbsentPosition,
         kAbsentPosition,
         kAbsentPosition,
         0.5f,
         {kAlt4, kAlt4, kAlt4, kAlt4, kAlt4, kAlt4}},
        {"NaN position is present",
         kNaN,
         kAbsentPosition,
         kAbsentPosition,
         0.5f,
         {kAlt1, kAlt4, kAlt1, kAlt4, kAlt1, kAlt4}},
    };
    for (const Case& c : cases) {
        for (int m = 0; m < 6; ++m) {
            SCOPED_TRACE(::testing::Message() << c.what << ", turn " << m);
            Vein v = AlternateAlongX(static_cast<float>(2 * m + 1), c.p1, c.p2, c.p3, c.p4);
            v.fadeSize = 0.0f;
            // A NaN width fails every test but the base one at the middle.
            const bool nanWidth = (m % 2 == 0) && c.p1 != c.p1;
            EXPECT_SAME_COLOR(nanWidth ? kBlack : c.turns[m], Alternate(v));
        }
    }
}

TEST(VeinAlternateColorPattern, HardEdgedBandsWithFadeSizeZero)
{
    struct Case {
        float x;
        Text3DRGB expected;
    } const cases[] = {
        {0.0f, kBase},  {0.49f, kBase}, {0.5f, kBase}, {0.51f, kAlt1},
        {1.49f, kAlt1}, {1.5f, kBase},  {1.9f, kBase}, {2.6f, kAlt3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x);
        Vein v = AlternateAlongX(c.x, 0.5f, kAbsentPosition, 0.5f, 0.5f);
        v.fadeSize = 0.0f;
        EXPECT_SAME_COLOR(c.expected, Alternate(v));
    }
}

TEST(VeinAlternateColorPattern, BandWidthFollowsThePosition)
{
    const Text3DRGB half = MixRGB(kBase, kAlt1, 0.5f);
    struct Case {
        const char* what;
        float position, x;
        Text3DRGB expected;
    } const cases[] = {
        {"position 0: no band", 0.0f, 0.5f, kBase},
        {"position 0: no band at the middle", 0.0f, 1.0f, kBase},
        {"position 0: no band late", 0.0f, 1.7f, kBase},
        {"position 1: start of the turn", 1.0f, 0.0f, kBase},
        {"position 1: a quarter turn", 1.0f, 0.5f, half},
        {"position 1: three quarters", 1.0f, 1.5f, half},
        // The flanks of narrower bands, where a - h and the divisions are rounded
        // at the widths the phase steps fix.
        {"position 0.9: rising flank", 0.9f, 0.6f, {0x1.16c16cp-1f, 0x1.27d27ep-3f, 0x1.82d83p-3f}},
        {"position 0.95: falling flank",
         0.95f,
         1.3f,
         {0x1.4b73e2p-1f, 0x1.0d7942p-3f, 0x1.4e25b8p-3f}},
        {"position 0.9: late falling flank",
         0.9f,
         1.77f,
         {0x1.b97532p-3f, 0x1.7c048cp-3f, 0x1.159e26p-2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_SAME_COLOR(c.expected, Alternate(AlternateAlongX(c.x, c.position, kAbsentPosition,
                                                                kAbsentPosition, kAbsentPosition)));
    }
}

TEST(VeinAlternateColorPattern, NegativePhaseGivesTheBase)
{
    for (const float weight : {-1.0f, -10.0f, -1000.0f}) {
        SCOPED_TRACE(::testing::Message() << "noiseWeight " << weight);
        Vein v = AlternateAlongX(0.0f, 0.5f, kAbsentPosition, 0.5f, 1.0f);
        v.noiseWeight = weight; // at the origin Fbm is 0.5
        EXPECT_SAME_COLOR(kBase, Alternate(v));
    }
}

TEST(VeinAlternateColorPattern, NaNPhaseGivesBlack)
{
    Vein v = AlternateAlongX(kNaN, 0.5f, kAbsentPosition, 0.5f, 0.5f);
    EXPECT_SAME_COLOR(kBlack, Alternate(v));
}

// With no alternate key there is no band: the base colour everywhere, for
// every fade size and even for a NaN phase.
TEST(VeinAlternateColorPattern, NoAlternateKeyGivesTheBaseThroughout)
{
    for (const float fadeSize : {10.0f, 0.0f, 1.0f}) {
        for (const float x : {0.0f, 0.5f, 1.0f, 3.0f, -7.25f, kNaN}) {
            SCOPED_TRACE(::testing::Message() << "fade size " << fadeSize << ", x " << x);
            Vein v = AlternateAlongX(x, kAbsentPosition, kAbsentPosition, kAbsentPosition,
                                     kAbsentPosition);
            v.fadeSize = fadeSize;
            EXPECT_SAME_COLOR(kBase, Alternate(v));
        }
    }
}

// Beyond about 5e7 turns the float remainder of the turn number by three can
// leave 0..3; such turns still take a present key, (m mod 3) + 1. Keys at 1
// span the whole turn, so the middle of the phase shows the key itself.
TEST(VeinAlternateColorPattern, HugeTurnNumbersStillSelectAPresentKey)
{
    struct Case {
        float x;
        Text3DRGB expected;
    } const cases[] = {
        {120000000.0f, kAlt1}, // turn 59999997
        {120000448.0f, kAlt4}, // turn 60000221
        {120001344.0f, kAlt1}, // turn 60000669
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x);
        Vein v = AlternateAlongX(c.x, 1.0f, kAbsentPosition, 1.0f, 1.0f);
        v.fadeSize = 0.0f;
        EXPECT_SAME_COLOR(c.expected, Alternate(v));
    }
}

struct FarPoint {
    const char* what;
    int dimension;
    QORDirectionText3D direction;
    float x, y, z;
};

// Phases whose turn count does not fit 32 bits: the count saturates, the
// reduced phase stays beyond one turn, and neither texture draws a band.
const FarPoint kFarPoints[] = {
    {"x = 1e10 (about 5e9 turns)", 3, DirectionX, 1e10f, 0.0f, 0.0f},
    {"x = -1e10, mirrored", 3, DirectionX, -1e10f, 0.0f, 0.0f},
    {"y = 1e12", 3, DirectionY, 0.0f, 1e12f, 0.0f},
    // The noise ignores z in two dimensions, so the phase itself is infinite.
    {"z infinite, noise in two dimensions", 2, DirectionZ, 0.25f, 0.5f, kInf},
};

TEST(VeinTextures, PhasesBeyondTheTurnRangeShowNoBand)
{
    for (const FarPoint& p : kFarPoints) {
        SCOPED_TRACE(p.what);
        // Band value 0, faded with fade size 10: the ramp's colour at 0.
        EXPECT_SAME_COLOR(kBlack, VeinPattern(p.dimension, p.direction, p.x, p.y, p.z, 0, 0.0f,
                                              3.0f, 2.0f, 0.5f, 10.0f, kBlack, 0.0f, kWhite, 1.0f,
                                              kWhite, kAbsentPosition, kWhite, kAbsentPosition,
                                              kWhite, kAbsentPosition));
        // Past the end of every band: the base colour, for narrow and full bands.
        for (const float position : {0.5f, 1.0f}) {
            SCOPED_TRACE(::testing::Message() << "alternate position " << position);
            EXPECT_SAME_COLOR(kBase, VeinAlternateColorPattern(
                                         p.dimension, p.direction, p.x, p.y, p.z, 0, 0.0f, 3.0f,
                                         2.0f, 0.5f, 10.0f, kBase, 0.0f, kAlt1, position, kAlt1,
                                         position, kAlt1, kAbsentPosition, kAlt1, kAbsentPosition));
        }
    }
}

} // namespace
