// ComputeRampColor: range test, compaction of the present keys, the
// greater-or-equal search and the interpolation order, and the colours chosen
// where no pair of keys surrounds the value.
#include <gtest/gtest.h>

#include <iterator>
#include <limits>

#include "shaders/QORMoxShading.h"
#include "support/FloatBits.h"

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Absent = -1.0f;
constexpr Text3DRGB Black{0.0f, 0.0f, 0.0f};
constexpr Text3DRGB White{1.0f, 1.0f, 1.0f};
constexpr Text3DRGB Red{1.0f, 0.0f, 0.0f};
constexpr Text3DRGB Green{0.0f, 1.0f, 0.0f};
constexpr Text3DRGB Blue{0.0f, 0.0f, 1.0f};
constexpr Text3DRGB Amber{0.9f, 0.45f, 0.3f};
constexpr ColorCursor None{Green, Absent};

struct Case {
    const char* what;
    ColorCursor keys[5];
    float x;
    Text3DRGB expected;
};

// The written steps: range test, compaction, search, interpolation.
const Case Blends[] = {
    {"two keys: inside",
     {{Black, 0.0f}, {White, 1.0f}, None, None, None},
     0.25f,
     {0.25f, 0.25f, 0.25f}},
    {"two keys: at 0", {{Black, 0.0f}, {White, 1.0f}, None, None, None}, 0.0f, Black},
    {"two keys: at 1", {{Black, 0.0f}, {White, 1.0f}, None, None, None}, 1.0f, White},
    {"below 0: first key", {{Black, 0.0f}, {White, 1.0f}, None, None, None}, -0.5f, Black},
    {"above 1: first key", {{Black, 0.0f}, {White, 1.0f}, None, None, None}, 1.5f, Black},
    {"above 1: first present key", {None, {Red, 0.0f}, {White, 1.0f}, None, None}, 2.0f, Red},
    {"absent keys in the middle are skipped",
     {{Red, 0.0f}, None, None, {Blue, 1.0f}, None},
     0.25f,
     {0.75f, 0.0f, 0.25f}},
    // At an inner key the value blends into that key, rounded by the formula:
    // the multiplication before the division moves 0.9 and 0.45 up one ulp.
    {"at an inner key",
     {{Black, 0.0f}, {Amber, 0.7f}, {White, 1.0f}, None, None},
     0.7f,
     {0x1.cccccep-1f, 0x1.cccccep-2f, 0.3f}},
    {"duplicate positions: at the edge",
     {{Black, 0.0f}, {Red, 0.5f}, {Green, 0.5f}, {White, 1.0f}, None},
     0.5f,
     Red},
    {"duplicate positions: just below",
     {{Black, 0.0f}, {Red, 0.5f}, {Green, 0.5f}, {White, 1.0f}, None},
     0x1.fffffep-2f,
     {0x1.fffffep-1f, 0.0f, 0.0f}},
    {"duplicate positions: just above",
     {{Black, 0.0f}, {Red, 0.5f}, {Green, 0.5f}, {White, 1.0f}, None},
     0x1.000002p-1f,
     {0x1p-23f, 1.0f, 0x1p-23f}},
    {"out of order: between the keys at 0 and 0.8",
     {{Black, 0.0f}, {White, 0.8f}, {Red, 0.5f}, {Blue, 1.0f}, None},
     0.6f,
     {0.75f, 0.75f, 0.75f}},
    {"out of order: between the keys at 0.5 and 1",
     {{Black, 0.0f}, {White, 0.8f}, {Red, 0.5f}, {Blue, 1.0f}, None},
     0.9f,
     {0x1.9999ap-3f, 0.0f, 0x1.999998p-1f}},
    {"0 is in range",
     {{Red, -0.5f}, {White, 1.0f}, None, None, None},
     0.0f,
     {1.0f, 0x1.555556p-2f, 0x1.555556p-2f}},
    {"1 is in range",
     {{Red, 0.0f}, {White, 0.5f}, {Blue, 1.5f}, None, None},
     1.0f,
     {0.5f, 0.5f, 1.0f}},
    {"-1.5 is a present position", {{Red, -1.5f}, {White, 1.0f}, None, None, None}, 1.5f, Red},
    {"NaN position is present", {{Red, NaN}, {Blue, 0.0f}, {White, 1.0f}, None, None}, 2.0f, Red},
    {"NaN position never stops the search",
     {{Red, NaN}, {Blue, 0.0f}, {White, 1.0f}, None, None},
     0.5f,
     {0.5f, 0.5f, 1.0f}},
    {"NaN position as predecessor",
     {{Blue, 0.0f}, {Red, NaN}, {White, 1.0f}, None, None},
     0.5f,
     {NaN, NaN, NaN}},
};

// Where no pair of keys surrounds the value: the colours chosen for the ramp.
const Case OpenCases[] = {
    {"below the first key: its colour", {{Red, 0.25f}, {Blue, 1.0f}, None, None, None}, 0.1f, Red},
    {"at the first key: no blend", {{Red, 0.25f}, {Blue, 1.0f}, None, None, None}, 0.25f, Red},
    {"above the last key: its colour", {{Red, 0.0f}, {Blue, 0.75f}, None, None, None}, 0.9f, Blue},
    {"above every key, out of order: the last in array order",
     {{Black, 0.0f}, {White, 0.8f}, {Red, 0.5f}, None, None},
     0.9f,
     Red},
    {"no present key", {None, None, None, None, None}, 0.5f, Black},
    {"no present key, out of range", {None, None, None, None, None}, -1.0f, Black},
    {"no present key, NaN", {None, None, None, None, None}, NaN, Black},
    {"NaN value: first present key", {None, {Green, 0.2f}, {Blue, 0.9f}, None, None}, NaN, Green},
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
