// What the digests take for granted about the target, checked on each one:
// IEEE single precision, 32-bit int, and on Windows the LLP64 data model.
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(Target, FloatIsIeeeSinglePrecision)
{
    static_assert(std::numeric_limits<float>::is_iec559, "float must be IEEE 754 binary32");
    static_assert(sizeof(float) == 4 && sizeof(int) == 4, "float and int must be 32 bits");
    const float one = 1.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &one, sizeof bits);
    EXPECT_EQ(bits, 0x3f800000u);
}

// The configuration functions return their status as a long, which must be
// the platform's 32-bit HRESULT: on 64-bit Windows long stays 32 bits wide.
TEST(Target, LongIs32BitsOnWindows)
{
#if defined(_WIN32)
    static_assert(sizeof(long) == 4, "long must be 32 bits on Windows");
    static_assert(sizeof(void*) == 8, "the Windows target is 64-bit");
    EXPECT_EQ(LONG_MAX, 2147483647L);
#else
    GTEST_SKIP() << "not a Windows target";
#endif
}

} // namespace
