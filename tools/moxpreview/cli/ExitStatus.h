// The exit statuses of moxpreview.
#pragma once

namespace moxpreview {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1; // a file could not be written
inline constexpr int kExitUsage = 2;   // a bad command line or preset; nothing written

} // namespace moxpreview
