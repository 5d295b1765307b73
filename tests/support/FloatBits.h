// Bit-pattern comparisons for tests: two floats are the same when their bit
// patterns are equal, or when both are NaN (any NaN equals any NaN); two
// colours are the same when each component is. Failures print both values in
// decimal and in hexadecimal floating point.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "shaders/QORMoxShading.h"

namespace testing_support {

// Copies the bytes because reading a float through an integer pointer would break the aliasing
// rules.
inline std::uint32_t Bits(float v)
{
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The inverse of Bits, for building values that are awkward to write as literals, such as a NaN
// with a chosen payload.
inline float FromBits(std::uint32_t b)
{
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// Only a NaN differs from itself, so the first half is true when both are NaN. Zeros of opposite
// sign are different here: 0.0 has the bits 0x00000000 and -0.0 has 0x80000000.
inline bool SameFloat(float a, float b) { return (a != a && b != b) || Bits(a) == Bits(b); }

inline bool SameColor(Text3DRGB a, Text3DRGB b)
{
    return SameFloat(a.r, b.r) && SameFloat(a.g, b.g) && SameFloat(a.b, b.b);
}

// Nine significant digits are enough to tell any two floats apart, and %a shows the value exactly.
inline std::string Show(float v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9g (%a)", static_cast<double>(v), static_cast<double>(v));
    return text;
}

inline std::string Show(Text3DRGB c)
{
    return "{" + Show(c.r) + ", " + Show(c.g) + ", " + Show(c.b) + "}";
}

// Has the signature EXPECT_PRED_FORMAT2 calls: the source texts of both arguments first, then
// their values.
inline ::testing::AssertionResult SameFloatFormat(const char* expectedText, const char* actualText,
                                                  float expected, float actual)
{
    if (SameFloat(expected, actual)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actualText << " is " << Show(actual) << ", expected "
                                         << expectedText << " = " << Show(expected);
}

inline ::testing::AssertionResult SameColorFormat(const char* expectedText, const char* actualText,
                                                  Text3DRGB expected, Text3DRGB actual)
{
    if (SameColor(expected, actual)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actualText << " is " << Show(actual) << ", expected "
                                         << expectedText << " = " << Show(expected);
}

} // namespace testing_support

// The expected value comes first. Swapping the arguments does not change the verdict, but it makes
// the failure message misleading.
#define EXPECT_SAME_FLOAT(expected, actual)                                                        \
    EXPECT_PRED_FORMAT2(::testing_support::SameFloatFormat, expected, actual)
// Leaves the current function on failure, so it can only be used in functions that return void.
#define ASSERT_SAME_FLOAT(expected, actual)                                                        \
    ASSERT_PRED_FORMAT2(::testing_support::SameFloatFormat, expected, actual)
#define EXPECT_SAME_COLOR(expected, actual)                                                        \
    EXPECT_PRED_FORMAT2(::testing_support::SameColorFormat, expected, actual)
#define ASSERT_SAME_COLOR(expected, actual)                                                        \
    ASSERT_PRED_FORMAT2(::testing_support::SameColorFormat, expected, actual)
