#pragma once

#include <array>
#include <string>

namespace qx::session {

// The deepest $INCLUDE nesting the program follows, the main source being level 1.
inline constexpr int kMaxLevel = 10;

// The files being read, as the listing's page headers and the error screen name them. The
// first pass writes it; the report load counts its records again.
struct SourcePosition {
  int level = 0;                                 // 1 = main source; 0 before the pass
  std::array<std::string, kMaxLevel + 1> names;  // slot 0 unused
  long physicalLineCount = 0;                    // the line reached
  long recordCount = 0;                          // the work-file records written or loaded
};

}  // namespace qx::session
