// MarbleShader and Rock: the fractal sum chosen by the flag, the fade, and the
// ramp (marble) or two-colour blend (rock) of the faded value.
#include <gtest/gtest.h>

#include "shaders/QORMoxShading.h"
#include "support/FloatBits.h"

namespace {

// Colours of short binary fractions, so that (c1 - c0) * 1 + c0 is c1 exactly.
constexpr Text3DRGB kC0{0.125f, 0.5f, 0.875f};
constexpr Text3DRGB kC1{0.75f, 0.25f, 0.0625f};
constexpr Text3DRGB kC2{0.5f, 1.0f, 0.25f};
constexpr Text3DRGB kC3{0.0f, 0.375f, 0.625f};
constexpr Text3DRGB kC4{1.0f, 0.8125f, 0.5f};

// Marble's keys: key 2 absent, the others at distinct positions.
constexpr float kP0 = 0.0f, kP1 = 0.35f, kP2 = -1.0f, kP3 = 0.6f, kP4 = 1.0f;
// Holds the same colour and position pairs, in the same order, as the argument lists passed to
// MarbleShader below. If the pairing changes on one side only, the expected ramp is no longer the
// one the shader was given.
const ColorCursor kMarbleKeys[5] = {{kC0, kP0}, {kC1, kP1}, {kC2, kP2}, {kC3, kP3}, {kC4, kP4}};

// One point with its fractal parameters. The dimension is not stored here: the tests pass 3
// everywhere, and FadedValue must use the same number.
struct Pattern {
    float x, y, z;
    float octaves, lacunarity, gain;
};
// Fbm and Turbulence are about 0.81 and 0.82 here, 0.58 and 0.17 elsewhere.
constexpr Pattern kSomewhere{0.3f, 0.7f, 1.1f, 3.0f, 2.1f, 0.45f};
constexpr Pattern kElsewhere{2.69f, 0.7f, 1.1f, 3.0f, 2.1f, 0.45f};
// At the origin the scaled coordinates stay 0 for every octave, so each noise value is 0 and Fbm
// is left with its offset, 0.5.
constexpr Pattern kOrigin{0.0f, 0.0f, 0.0f, 3.0f, 2.1f, 0.45f};
// A count of 0 sums nothing, and Fbm then returns 0 rather than the 0.5 it gives for a zero sum.
constexpr Pattern kNoOctave{0.3f, 0.7f, 1.1f, 0.0f, 2.1f, 0.45f};

// The value expected after the fade: either a constant or the raw sum unchanged. The rows use only
// fade sizes with such outcomes, so the fade formula need not be repeated here.
enum class Faded { Zero, Half, One, FbmValue, TurbulenceValue };

struct Case {
    const char* what;
    Pattern p;
    // Any non-zero value selects Turbulence. The rows use 1, 2 and 255, so neither a comparison
    // with 1 nor a test of the lowest bit would pass them all.
    unsigned char flag;
    float fadeSize;
    // Must be kept in step with flag and fadeSize by hand, since FadedValue looks at neither.
    Faded faded;
};

const Case kCases[] = {
    {"fade size 0: 1 whatever the noise", kSomewhere, 0, 0.0f, Faded::One},
    {"fade size 0 with turbulence", kSomewhere, 1, 0.0f, Faded::One},
    {"fade size 1: 0", kSomewhere, 0, 1.0f, Faded::Zero},
    {"fade size 10: the noise itself", kSomewhere, 0, 10.0f, Faded::FbmValue},
    {"negative fade size: the noise itself", kSomewhere, 0, -3.0f, Faded::FbmValue},
    {"fade size 10 elsewhere", kElsewhere, 0, 10.0f, Faded::FbmValue},
    {"flag 1: turbulence", kSomewhere, 1, 10.0f, Faded::TurbulenceValue},
    {"flag 1 elsewhere", kElsewhere, 1, 10.0f, Faded::TurbulenceValue},
    {"flag 2: turbulence", kSomewhere, 2, 10.0f, Faded::TurbulenceValue},
    {"flag 255: turbulence", kSomewhere, 255, 10.0f, Faded::TurbulenceValue},
    {"origin with Fbm: 0.5", kOrigin, 0, 10.0f, Faded::Half},
    {"no octave: 0", kNoOctave, 0, 10.0f, Faded::Zero},
    {"no octave with turbulence: 0", kNoOctave, 1, 10.0f, Faded::Zero},
};

// Takes the sums from the library itself, so the tests that use it check the choice of sum, the
// fade and the colouring, not the noise values.
float FadedValue(const Case& c)
{
    const Pattern& p = c.p;
    switch (c.faded) {
    case Faded::Zero: return 0.0f;
    case Faded::Half: return 0.5f;
    case Faded::One: return 1.0f;
    case Faded::FbmValue: return Fbm(3, p.x, p.y, p.z, p.octaves, p.lacunarity, p.gain);
    case Faded::TurbulenceValue:
        return Turbulence(3, p.x, p.y, p.z, p.octaves, p.lacunarity, p.gain);
    }
    return 0.0f;
}

TEST(MarbleShader, RampsTheFadedNoiseValue)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Pattern& p = c.p;
        const unsigned char& flag = c.flag;
        EXPECT_SAME_COLOR(ComputeRampColor(FadedValue(c), kMarbleKeys),
                          MarbleShader(3, p.x, p.y, p.z, flag, p.octaves, p.lacunarity, p.gain,
                                       c.fadeSize, kC0, kP0, kC1, kP1, kC2, kP2, kC3, kP3, kC4,
                                       kP4));
    }
}

TEST(Rock, BlendsTheFadedNoiseValue)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Pattern& p = c.p;
        const float f = FadedValue(c);
        // The blend is written as (c1 - c0) * f + c0 because another arrangement can round
        // differently. With f = 0.5, red is (0.75 - 0.125) * 0.5 + 0.125 = 0.4375.
        const Text3DRGB expected{((kC1.r - kC0.r) * f) + kC0.r, ((kC1.g - kC0.g) * f) + kC0.g,
                                 ((kC1.b - kC0.b) * f) + kC0.b};
        EXPECT_SAME_COLOR(expected, Rock(3, p.x, p.y, p.z, c.flag, p.octaves, p.lacunarity, p.gain,
                                         c.fadeSize, kC0, kC1));
    }
}

TEST(Rock, EndsAndMeanOfTheTwoColours)
{
    // These expected colours are literals or the end colours themselves, so they hold without
    // FadedValue.
    struct Row {
        const char* what;
        Pattern p;
        float fadeSize;
        Text3DRGB expected;
    } const rows[] = {
        {"fade size 0: color1", kSomewhere, 0.0f, kC1},
        {"fade size 1: color0", kSomewhere, 1.0f, kC0},
        {"origin, Fbm, fade size 10: the mean", kOrigin, 10.0f, {0.4375f, 0.375f, 0.46875f}},
        {"no octave: color0", kNoOctave, 10.0f, kC0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_SAME_COLOR(r.expected, Rock(3, r.p.x, r.p.y, r.p.z, 0, r.p.octaves, r.p.lacunarity,
                                           r.p.gain, r.fadeSize, kC0, kC1));
    }
}

// The two sums differ here, so the flag rows above really pick one of them.
TEST(MarbleShader, FlagChoosesBetweenDistinctSums)
{
    const Pattern& p = kSomewhere;
    ASSERT_NE(Fbm(3, p.x, p.y, p.z, p.octaves, p.lacunarity, p.gain),
              Turbulence(3, p.x, p.y, p.z, p.octaves, p.lacunarity, p.gain));
    const unsigned char off = 0, on = 2;
    const Text3DRGB a = MarbleShader(3, p.x, p.y, p.z, off, p.octaves, p.lacunarity, p.gain, 10.0f,
                                     kC0, kP0, kC1, kP1, kC2, kP2, kC3, kP3, kC4, kP4);
    const Text3DRGB b = MarbleShader(3, p.x, p.y, p.z, on, p.octaves, p.lacunarity, p.gain, 10.0f,
                                     kC0, kP0, kC1, kP1, kC2, kP2, kC3, kP3, kC4, kP4);
    // The sums of about 0.81 and 0.82 both fall between key 3 at 0.6 and key 4 at 1, whose reds
    // are 0 and 1, so red shows the difference.
    EXPECT_NE(a.r, b.r);
}

// Two hundred octaves of lacunarity 2 carry the point beyond the float range;
// the textures still show the pattern of 64 octaves, where the sums have
// settled, not a fallback colour.
TEST(MarbleShader, HugeOctaveCountsKeepThePattern)
{
    // With gain 0.45 the 64th octave has an amplitude near 1e-22, far too small to change the
    // float sum or the total.
    const Pattern settled{0.3f, 0.7f, 1.1f, 64.0f, 2.0f, 0.45f};
    Pattern many = settled;
    many.octaves = 200.0f;
    const auto marble = [](const Pattern& p) {
        return MarbleShader(3, p.x, p.y, p.z, 0, p.octaves, p.lacunarity, p.gain, 10.0f, kC0, kP0,
                            kC1, kP1, kC2, kP2, kC3, kP3, kC4, kP4);
    };
    // Two equal fallback colours would also pass the comparison below, so the settled red must
    // first differ from key 0's.
    ASSERT_NE(marble(settled).r, kC0.r);
    EXPECT_SAME_COLOR(marble(settled), marble(many));
}

TEST(Rock, HugeOctaveCountsKeepThePattern)
{
    const Pattern settled{0.3f, 0.7f, 1.1f, 64.0f, 2.0f, 0.45f};
    Pattern many = settled;
    many.octaves = 200.0f;
    // With flag 1 both counts end at kC0: Turbulence's scale is already negative at 64 octaves,
    // 4.1 - 62 / 6 being about -6.2, so the sum clamps to 0.
    const unsigned char flags[] = {0, 1};
    for (const unsigned char flag : flags) {
        SCOPED_TRACE(::testing::Message() << "flag " << int{flag});
        const auto rock = [flag](const Pattern& p) {
            return Rock(3, p.x, p.y, p.z, flag, p.octaves, p.lacunarity, p.gain, 10.0f, kC0, kC1);
        };
        EXPECT_SAME_COLOR(rock(settled), rock(many));
    }
}

} // namespace
