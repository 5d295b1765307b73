// Bit-pattern comparisons for the texture tests: floats and colours are equal
// when their bits are (any NaN equals any NaN). Failures print both values in
// decimal and in hexadecimal floating point.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "shaders/QORMoxShading.h"

namespace texture_testing {

// Gives tests two assertion macros that compare shading results exactly instead of within a
// tolerance. Each macro hands the expected and actual values, with their source text, to a format
// function that decides through SameFloat and builds the failure message through Show. Colours
// take the same path channel by channel, so one differing channel fails the whole colour. Copying
// with memcpy reads the bits without aliasing a float through an integer pointer.
inline std::uint32_t Bits(float v)
{
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Comparing bits tells 0.0f from -0.0f, which == would call equal. The a != a test holds only for
// NaN, so NaNs with different payloads still match.
inline bool SameFloat(float a, float b) { return (a != a && b != b) || Bits(a) == Bits(b); }

inline std::string Show(float v)
{
    char text[64];
    // Nine significant digits are enough to tell any two finite floats apart.
    std::snprintf(text, sizeof text, "%.9g (%a)", static_cast<double>(v), static_cast<double>(v));
    return text;
}

inline std::string Show(Text3DRGB c)
{
    return "{" + Show(c.r) + ", " + Show(c.g) + ", " + Show(c.b) + "}";
}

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
    if (SameFloat(expected.r, actual.r) && SameFloat(expected.g, actual.g) &&
        SameFloat(expected.b, actual.b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actualText << " is " << Show(actual) << ", expected "
                                         << expectedText << " = " << Show(expected);
}

} // namespace texture_testing

#define EXPECT_SAME_FLOAT(expected, actual)                                                        \
    EXPECT_PRED_FORMAT2(::texture_testing::SameFloatFormat, expected, actual)
#define EXPECT_SAME_COLOR(expected, actual)                                                        \
    EXPECT_PRED_FORMAT2(::texture_testing::SameColorFormat, expected, actual)
