// Shared by the shading tests: the special floats, the absent-key position
// and the primary colours, beside the bit-pattern comparisons
// (EXPECT_SAME_FLOAT, EXPECT_SAME_COLOR).
#pragma once

#include <limits>

#include "shaders/QORMoxShading.h"
#include "support/FloatBits.h"

namespace shading_testing {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

// A key or tile colour whose position is exactly -1 is absent.
inline constexpr float kAbsentPosition = -1.0f;

inline constexpr Text3DRGB kBlack{0.0f, 0.0f, 0.0f};
inline constexpr Text3DRGB kWhite{1.0f, 1.0f, 1.0f};
inline constexpr Text3DRGB kRed{1.0f, 0.0f, 0.0f};
inline constexpr Text3DRGB kGreen{0.0f, 1.0f, 0.0f};
inline constexpr Text3DRGB kBlue{0.0f, 0.0f, 1.0f};

} // namespace shading_testing
