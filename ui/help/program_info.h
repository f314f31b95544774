// The program's name, version and banner as the user sees them.
#pragma once

namespace qel {

inline constexpr const char* kProductName = "QEL/X";
inline constexpr const char* kProductVersion = "3.0.5";
// Filled with the program name and the version.
inline constexpr const char* kBannerFormat = "%s : Qel Word Processor v%s on Unix";

} // namespace qel
