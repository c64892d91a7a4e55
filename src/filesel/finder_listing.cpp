/*
 * Formats directory entries as fixed cells of 18 characters and remembers which entry stands at
 * each screen position. ListedCells keeps the rows in one flat array, four slots to a row. Callers
 * must report each scroll of the screen through scrollUp, or lookups return the wrong entry.
 */
#include "filesel/finder_listing.h"

#include <algorithm>

#include "text/basic_text.h"

namespace qx::filesel {

std::string cellText(const platform::DirEntry& entry) {
  std::string name = text::toUpper(entry.dosName);
  if (name == "." || name == "..") return "        .   <DIR> ";
  std::string base = name, ext;
  if (auto dot = name.find('.'); dot != std::string::npos) {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
  base.resize(std::min<size_t>(base.size(), 8));
  base.resize(8, ' ');
  std::string cell = base;
  if (ext.empty()) {
    cell += "    ";
  } else {
    ext.resize(std::min<size_t>(ext.size(), 3));
    ext.resize(3, ' ');
    cell += '.' + ext;
  }
  cell += entry.isDirectory ? "<DIR> " : "      ";
  return cell;
}

std::string pathCapitals(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Row 2, column 19 gives (2 - 1) * 4 + 1 = 5. Positions where no cell starts give -1, which place
// ignores and at turns into null.
int ListedCells::slotOf(int row, int col) {
  if (row < 1 || row > kListingRows) return -1;
  for (int i = 0; i < kCellsPerLine; ++i)
    if (kCellColumns[i] == col) return (row - 1) * kCellsPerLine + i;
  return -1;
}

void ListedCells::clear() {
  for (auto& c : cells_) c.reset();
}

void ListedCells::place(int row, int col, Cell cell) {
  if (int s = slotOf(row, col); s >= 0) cells_[s] = std::move(cell);
}

void ListedCells::scrollUp() {
  std::move(cells_.begin() + kCellsPerLine, cells_.end(), cells_.begin());
  // A moved-from optional still holds a value, so the last row needs an explicit reset.
  for (auto it = cells_.end() - kCellsPerLine; it != cells_.end(); ++it) it->reset();
}

const ListedCells::Cell* ListedCells::at(int row, int col) const {
  int s = slotOf(row, col);
  return s >= 0 && cells_[s] ? &*cells_[s] : nullptr;
}

}  // namespace qx::filesel
