#pragma once

namespace qx::output {

// What a cellOutput call does with its text. The values are the action numbers the listing
// has always used; a sink that stores an action keeps this type, never a number.
enum class CellAction : int {
  kAddCell = 1,      // place the text in the pending row
  kEndRow = 3,       // print the pending row
  kResetLayout = 4,  // lay the columns out again from the page width
  kPageBreak = 5,    // eject the page; the pending row stays
};

inline constexpr CellAction kAddCell = CellAction::kAddCell;
inline constexpr CellAction kEndRow = CellAction::kEndRow;
inline constexpr CellAction kResetLayout = CellAction::kResetLayout;
inline constexpr CellAction kPageBreak = CellAction::kPageBreak;

}  // namespace qx::output
