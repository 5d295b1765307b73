// ComputeRampColor: range test, compaction of the present keys, the
// greater-or-equal search and the interpolation order, and the colours chosen
// where no pair of keys surrounds the value.
#include <gtest/gtest.h>

#include <iterator>

#include "shaders/QORMoxShading.h"
#include "support/ShadingTesting.h"

using namespace shading_testing;

namespace {

constexpr Text3DRGB Amber{0.9f, 0.45f, 0.3f};
constexpr ColorCursor None{kGreen, kAbsent};

struct Case {
    const char* what;
    ColorCursor keys[5];
    float x;
    Text3DRGB expected;
};

// The written steps: range test, compaction, search, interpolation.
const Case Blends[] = {
    {"two keys: inside",
     {{kBlack, 0.0f}, {kWhite, 1.0f}, None, None, None},
     0.25f,
     {0.25f, 0.25f, 0.25f}},
    {"two keys: at 0", {{kBlack, 0.0f}, {kWhite, 1.0f}, None, None, None}, 0.0f, kBlack},
    {"two keys: at 1", {{kBlack, 0.0f}, {kWhite, 1.0f}, None, None, None}, 1.0f, kWhite},
    {"below 0: first key", {{kBlack, 0.0f}, {kWhite, 1.0f}, None, None, None}, -0.5f, kBlack},
    {"above 1: first key", {{kBlack, 0.0f}, {kWhite, 1.0f}, None, None, None}, 1.5f, kBlack},
    {"above 1: first present key", {None, {kRed, 0.0f}, {kWhite, 1.0f}, None, None}, 2.0f, kRed},
    {"absent keys in the middle are skipped",
     {{kRed, 0.0f}, None, None, {kBlue, 1.0f}, None},
     0.25f,
     {0.75f, 0.0f, 0.25f}},
    // At an inner key the value blends into that key, rounded by the formula:
    // the multiplication before the division moves 0.9 and 0.45 up one ulp.
    {"at an inner key",
     {{kBlack, 0.0f}, {Amber, 0.7f}, {kWhite, 1.0f}, None, None},
     0.7f,
     {0x1.cccccep-1f, 0x1.cccccep-2f, 0.3f}},
    {"duplicate positions: at the edge",
     {{kBlack, 0.0f}, {kRed, 0.5f}, {kGreen, 0.5f}, {kWhite, 1.0f}, None},
     0.5f,
     kRed},
    {"duplicate positions: just below",
     {{kBlack, 0.0f}, {kRed, 0.5f}, {kGreen, 0.5f}, {kWhite, 1.0f}, None},
     0x1.fffffep-2f,
     {0x1.fffffep-1f, 0.0f, 0.0f}},
    {"duplicate positions: just above",
     {{kBlack, 0.0f}, {kRed, 0.5f}, {kGreen, 0.5f}, {kWhite, 1.0f}, None},
     0x1.000002p-1f,
     {0x1p-23f, 1.0f, 0x1p-23f}},
    {"out of order: between the keys at 0 and 0.8",
     {{kBlack, 0.0f}, {kWhite, 0.8f}, {kRed, 0.5f}, {kBlue, 1.0f}, None},
     0.6f,
     {0.75f, 0.75f, 0.75f}},
    {"out of order: between the keys at 0.5 and 1",
     {{kBlack, 0.0f}, {kWhite, 0.8f}, {kRed, 0.5f}, {kBlue, 1.0f}, None},
     0.9f,
     {0x1.9999ap-3f, 0.0f, 0x1.999998p-1f}},
    {"0 is in range",
     {{kRed, -0.5f}, {kWhite, 1.0f}, None, None, None},
     0.0f,
     {1.0f, 0x1.555556p-2f, 0x1.555556p-2f}},
    {"1 is in range",
     {{kRed, 0.0f}, {kWhite, 0.5f}, {kBlue, 1.5f}, None, None},
     1.0f,
     {0.5f, 0.5f, 1.0f}},
    {"-1.5 is a present position", {{kRed, -1.5f}, {kWhite, 1.0f}, None, None, None}, 1.5f, kRed},
    {"NaN position is present",
     {{kRed, kNaN}, {kBlue, 0.0f}, {kWhite, 1.0f}, None, None},
     2.0f,
     kRed},
    {"NaN position never stops the search",
     {{kRed, kNaN}, {kBlue, 0.0f}, {kWhite, 1.0f}, None, None},
     0.5f,
     {0.5f, 0.5f, 1.0f}},
    {"NaN position as predecessor",
     {{kBlue, 0.0f}, {kRed, kNaN}, {kWhite, 1.0f}, None, None},
     0.5f,
     {kNaN, kNaN, kNaN}},
};

// Where no pair of keys surrounds the value: the colours chosen for the ramp.
const Case OpenCases[] = {
    {"below the first key: its colour",
     {{kRed, 0.25f}, {kBlue, 1.0f}, None, None, None},
     0.1f,
     kRed},
    {"at the first key: no blend", {{kRed, 0.25f}, {kBlue, 1.0f}, None, None, None}, 0.25f, kRed},
    {"above the last key: its colour",
     {{kRed, 0.0f}, {kBlue, 0.75f}, None, None, None},
     0.9f,
     kBlue},
    {"above every key, out of order: the last in array order",
     {{kBlack, 0.0f}, {kWhite, 0.8f}, {kRed, 0.5f}, None, None},
     0.9f,
     kRed},
    {"no present key", {None, None, None, None, None}, 0.5f, kBlack},
    {"no present key, out of range", {None, None, None, None, None}, -1.0f, kBlack},
    {"no present key, NaN", {None, None, None, None, None}, kNaN, kBlack},
    {"NaN value: first present key",
     {None, {kGreen, 0.2f}, {kBlue, 0.9f}, None, None},
     kNaN,
     kGreen},
};

void ExpectRampColors(const Case* begin, const Case* end)
{
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->what);
        EXPECT_SAME_COLOR(c->expected, ComputeRampColor(c->x, c->keys));
    }
}

TEST(ComputeRampColor, BlendsBetweenPresentKeysInListOrder)
{
    ExpectRampColors(std::begin(Blends), std::end(Blends));
}

TEST(ComputeRampColor, TakesANearbyKeyWhereNoPairSurroundsTheValue)
{
    ExpectRampColors(std::begin(OpenCases), std::end(OpenCases));
}

} // namespace
