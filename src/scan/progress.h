#pragma once

#include <string_view>

namespace qx::scan {

// The three labels of the working row, passed as a number: the row is updated for every word.
enum class WorkingLabel : unsigned char { trimLeft, trimBoth, blanked };
inline constexpr WorkingLabel kWorkingTrimLeft = WorkingLabel::trimLeft;
inline constexpr WorkingLabel kWorkingTrimBoth = WorkingLabel::trimBoth;
inline constexpr WorkingLabel kWorkingBlanked = WorkingLabel::blanked;

inline constexpr std::string_view kWorkingTexts[] = {"Working 3", "Working 4", "Working "};
constexpr std::string_view workingText(WorkingLabel label) {
  return kWorkingTexts[static_cast<unsigned char>(label)];
}

// The two progress rows of the first pass: row 7 (a label and the free-space figures) and
// row 20 (" TESTING LINE # " and the physical line count). Only their last state shows.
class Progress {
 public:
  virtual ~Progress() = default;
  virtual void workingRow(WorkingLabel label) = 0;
  virtual void lineProgress(long count) = 0;
};

}  // namespace qx::scan
