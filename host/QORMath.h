/// \file
/// Host mathematics constants.
#pragma once

/// π as a double.
inline constexpr double QORPI = 3.14159265358979323846;
/// 2π as a double.
inline constexpr double QOR2PI = 6.28318530717958647692;
