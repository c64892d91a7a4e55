#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

namespace qx::filesel {

inline constexpr int kCellWidth = 18;
inline constexpr int kCellsPerLine = 4;
inline constexpr int kCellColumns[kCellsPerLine] = {1, 19, 37, 55};
// What the finder reads back of a cell: all of it but the last blank.
inline constexpr int kCellReadWidth = 17;
inline constexpr int kListingRows = 24;  // rows 1-24 scroll; row 25 is the status line

// The 18 characters that list one directory entry: "NAME    .EXT<DIR> ".
std::string cellText(const platform::DirEntry& entry);

// Capitals for a path that holds host names. Only ASCII letters are raised: a host name may
// hold UTF-8, whose bytes the code-page letters would change, and the name must still open.
std::string pathCapitals(std::string_view path);

// What stands behind each listed cell that is still on the screen, by screen position, so a
// selected cell gives the entry's full host name. Kept in step with the screen's scrolling.
class ListedCells {
 public:
  struct Cell {
    std::string hostName;
    bool isDirectory = false;
  };

  void clear();
  void place(int row, int col, Cell cell);
  void scrollUp();  // the screen's rows 1-24 moved up one row
  const Cell* at(int row, int col) const;

 private:
  static int slotOf(int row, int col);
  std::array<std::optional<Cell>, kListingRows * kCellsPerLine> cells_;
};

}  // namespace qx::filesel
