// Cases found in review: behaviours that the other shading tests leave
// unpinned.
#include <gtest/gtest.h>

#include <limits>

#include "shaders/QORMoxShading.h"
#include "support/FloatBits.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kAbsentPosition = -1.0f;
constexpr Text3DRGB kBlack{0.0f, 0.0f, 0.0f};
constexpr Text3DRGB kWhite{1.0f, 1.0f, 1.0f};
constexpr Text3DRGB kBase{0.1f, 0.2f, 0.3f};
constexpr Text3DRGB kAlt{0.9f, 0.1f, 0.1f};

void ExpectSameColor(Text3DRGB expected, Text3DRGB actual)
{
    EXPECT_SAME_FLOAT(expected.r, actual.r);
    EXPECT_SAME_FLOAT(expected.g, actual.g);
    EXPECT_SAME_FLOAT(expected.b, actual.b);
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
        ExpectSameColor(kBlack, VeinPattern(p.dimension, p.direction, p.x, p.y, p.z, 0, 0.0f, 3.0f,
                                            2.0f, 0.5f, 10.0f, kBlack, 0.0f, kWhite, 1.0f, kWhite,
                                            kAbsentPosition, kWhite, kAbsentPosition, kWhite,
                                            kAbsentPosition));
        // Past the end of every band: the base colour, for narrow and full bands.
        for (const float position : {0.5f, 1.0f}) {
            SCOPED_TRACE(::testing::Message() << "alternate position " << position);
            ExpectSameColor(kBase, VeinAlternateColorPattern(
                                       p.dimension, p.direction, p.x, p.y, p.z, 0, 0.0f, 3.0f, 2.0f,
                                       0.5f, 10.0f, kBase, 0.0f, kAlt, position, kAlt, position,
                                       kAlt, kAbsentPosition, kAlt, kAbsentPosition));
        }
    }
}

} // namespace
