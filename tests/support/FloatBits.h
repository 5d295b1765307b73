// Bit-for-bit float comparison for tests: two floats are the same when their
// bit patterns are equal, or when both are NaN.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>

#include <gtest/gtest.h>

namespace testing_support {

inline std::uint32_t Bits(float v)
{
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

inline float FromBits(std::uint32_t b)
{
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

inline ::testing::AssertionResult SameFloat(const char* ea, const char* eb, float a, float b)
{
    if ((a != a && b != b) || Bits(a) == Bits(b)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << ea << " = " << a << " (0x" << std::hex << Bits(a) << ") differs from " << eb << " = "
           << b << " (0x" << Bits(b) << std::dec << ")";
}

} // namespace testing_support

#define EXPECT_SAME_FLOAT(a, b) EXPECT_PRED_FORMAT2(::testing_support::SameFloat, a, b)
#define ASSERT_SAME_FLOAT(a, b) ASSERT_PRED_FORMAT2(::testing_support::SameFloat, a, b)
