// Host mathematics constants.
#pragma once

inline constexpr double QORPI = 3.14159265358979323846;
inline constexpr double QOR2PI = 6.28318530717958647692;
