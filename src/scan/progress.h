#pragma once

#include <string_view>

namespace qx::scan {

inline constexpr std::string_view kWorkingTrimLeft = "Working 3";
inline constexpr std::string_view kWorkingTrimBoth = "Working 4";
inline constexpr std::string_view kWorkingBlanked = "Working ";

// The two progress rows of the first pass: row 7 (a label and the free-space figures) and
// row 20 (" TESTING LINE # " and the physical line count). Only their last state shows.
class Progress {
 public:
  virtual ~Progress() = default;
  virtual void workingRow(std::string_view label) = 0;
  virtual void lineProgress(long count) = 0;
};

}  // namespace qx::scan
