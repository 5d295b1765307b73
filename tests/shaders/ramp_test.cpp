// ComputeRampColor: range test, compaction of the present keys, the
// greater-or-equal search and the interpolation order, and the colours chosen
// where no pair of keys surrounds the value.
#include <gtest/gtest.h>

#include <iterator>
#include <limits>

#include "shaders/QORMoxShading.h"
#include "support/ShadingTesting.h"

using namespace shading_testing;

namespace {

// Its red and green do not survive multiplication and division by 0.7 unchanged, so a blend at
// that key shows the rounding of the formula. A colour of zeros and ones could not.
constexpr Text3DRGB kAmber{0.9f, 0.45f, 0.3f};
// An absent key still carries a colour, so a search that fails to skip it can show up as stray
// green in the result.
constexpr ColorCursor kNone{kGreen, kAbsentPosition};

// One ramp call. The function takes five keys, so shorter ramps are filled up with kNone, which
// may also stand before or between present keys.
struct Case {
    const char* what;
    ColorCursor keys[5];
    float x;
    Text3DRGB expected;
};

// The written steps: range test, compaction, search, interpolation.
const Case kBlends[] = {
    {"two keys: inside",
     {{kBlack, 0.0f}, {kWhite, 1.0f}, kNone, kNone, kNone},
     0.25f,
     {0.25f, 0.25f, 0.25f}},
    {"two keys: at 0", {{kBlack, 0.0f}, {kWhite, 1.0f}, kNone, kNone, kNone}, 0.0f, kBlack},
    {"two keys: at 1", {{kBlack, 0.0f}, {kWhite, 1.0f}, kNone, kNone, kNone}, 1.0f, kWhite},
    {"below 0: first key", {{kBlack, 0.0f}, {kWhite, 1.0f}, kNone, kNone, kNone}, -0.5f, kBlack},
    {"above 1: first key", {{kBlack, 0.0f}, {kWhite, 1.0f}, kNone, kNone, kNone}, 1.5f, kBlack},
    {"above 1: first present key", {kNone, {kRed, 0.0f}, {kWhite, 1.0f}, kNone, kNone}, 2.0f, kRed},
    {"absent keys in the middle are skipped",
     {{kRed, 0.0f}, kNone, kNone, {kBlue, 1.0f}, kNone},
     0.25f,
     {0.75f, 0.0f, 0.25f}},
    // At an inner key the value blends into that key, rounded by the formula:
    // the multiplication before the division moves 0.9 and 0.45 up one ulp.
    {"at an inner key",
     {{kBlack, 0.0f}, {kAmber, 0.7f}, {kWhite, 1.0f}, kNone, kNone},
     0.7f,
     {0x1.cccccep-1f, 0x1.cccccep-2f, 0.3f}},
    {"duplicate positions: at the edge",
     {{kBlack, 0.0f}, {kRed, 0.5f}, {kGreen, 0.5f}, {kWhite, 1.0f}, kNone},
     0.5f,
     kRed},
    {"duplicate positions: just below",
     {{kBlack, 0.0f}, {kRed, 0.5f}, {kGreen, 0.5f}, {kWhite, 1.0f}, kNone},
     0x1.fffffep-2f,
     {0x1.fffffep-1f, 0.0f, 0.0f}},
    {"duplicate positions: just above",
     {{kBlack, 0.0f}, {kRed, 0.5f}, {kGreen, 0.5f}, {kWhite, 1.0f}, kNone},
     0x1.000002p-1f,
     {0x1p-23f, 1.0f, 0x1p-23f}},
    {"out of order: between the keys at 0 and 0.8",
     {{kBlack, 0.0f}, {kWhite, 0.8f}, {kRed, 0.5f}, {kBlue, 1.0f}, kNone},
     0.6f,
     {0.75f, 0.75f, 0.75f}},
    {"out of order: between the keys at 0.5 and 1",
     {{kBlack, 0.0f}, {kWhite, 0.8f}, {kRed, 0.5f}, {kBlue, 1.0f}, kNone},
     0.9f,
     {0x1.9999ap-3f, 0.0f, 0x1.999998p-1f}},
    {"0 is in range",
     {{kRed, -0.5f}, {kWhite, 1.0f}, kNone, kNone, kNone},
     0.0f,
     {1.0f, 0x1.555556p-2f, 0x1.555556p-2f}},
    {"1 is in range",
     {{kRed, 0.0f}, {kWhite, 0.5f}, {kBlue, 1.5f}, kNone, kNone},
     1.0f,
     {0.5f, 0.5f, 1.0f}},
    {"-1.5 is a present position",
     {{kRed, -1.5f}, {kWhite, 1.0f}, kNone, kNone, kNone},
     1.5f,
     kRed},
    {"NaN position is present",
     {{kRed, kNaN}, {kBlue, 0.0f}, {kWhite, 1.0f}, kNone, kNone},
     2.0f,
     kRed},
    {"NaN position never stops the search",
     {{kRed, kNaN}, {kBlue, 0.0f}, {kWhite, 1.0f}, kNone, kNone},
     0.5f,
     {0.5f, 0.5f, 1.0f}},
    {"NaN position as predecessor",
     {{kBlue, 0.0f}, {kRed, kNaN}, {kWhite, 1.0f}, kNone, kNone},
     0.5f,
     {kNaN, kNaN, kNaN}},
};

// Where no pair of keys surrounds the value: the colours chosen for the ramp.
const Case kOpenCases[] = {
    {"below the first key: its colour",
     {{kRed, 0.25f}, {kBlue, 1.0f}, kNone, kNone, kNone},
     0.1f,
     kRed},
    {"at the first key: no blend",
     {{kRed, 0.25f}, {kBlue, 1.0f}, kNone, kNone, kNone},
     0.25f,
     kRed},
    {"above the last key: its colour",
     {{kRed, 0.0f}, {kBlue, 0.75f}, kNone, kNone, kNone},
     0.9f,
     kBlue},
    {"above every key, out of order: the last in array order",
     {{kBlack, 0.0f}, {kWhite, 0.8f}, {kRed, 0.5f}, kNone, kNone},
     0.9f,
     kRed},
    {"no present key", {kNone, kNone, kNone, kNone, kNone}, 0.5f, kBlack},
    {"no present key, out of range", {kNone, kNone, kNone, kNone, kNone}, -1.0f, kBlack},
    {"no present key, NaN", {kNone, kNone, kNone, kNone, kNone}, kNaN, kBlack},
    {"NaN value: first present key",
     {kNone, {kGreen, 0.2f}, {kBlue, 0.9f}, kNone, kNone},
     kNaN,
     kGreen},
};

// Runs the half-open range from begin to end, so tables of different lengths share one loop. A
// wrong colour does not stop it, and the trace names the failing row.
void ExpectRampColors(const Case* begin, const Case* end)
{
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->what);
        EXPECT_SAME_COLOR(c->expected, ComputeRampColor(c->x, c->keys));
    }
}

// The search takes the first present key at or above x and blends from the key before it in the
// list. Positions are never sorted: with keys at 0, 0.8, 0.5 and 1, the value 0.6 stops at 0.8 and
// gets 0.6 / 0.8 = 0.75 of white, while 0.9 stops at 1 and blends from the key at 0.5.
TEST(ComputeRampColor, BlendsBetweenPresentKeysInListOrder)
{
    // For two keys at 0.5, the value 0.5 stops at the first of them, and a value just above blends
    // from the second, which makes a hard edge. A NaN position fails every comparison, so the
    // search passes it; as the key before the stop it makes the span NaN, and with it all three
    // channels.
    ExpectRampColors(std::begin(kBlends), std::end(kBlends));
}

TEST(ComputeRampColor, TakesANearbyKeyWhereNoPairSurroundsTheValue)
{
    // The rows without a present key give black for a value in range, below it and NaN alike, so
    // an empty list has to be handled before any key is read.
    ExpectRampColors(std::begin(kOpenCases), std::end(kOpenCases));
}

} // namespace
