#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qx::platform {

class Display;

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;
inline constexpr int kPages = 4;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

struct Page {
  std::array<Cell, kRows * kCols> cells{};
  int row = 1;  // this page's cursor, 1-based
  int col = 1;
  bool wrapPending = false;  // the last write filled column 80
  bool operator==(const Page&) const = default;
};

// The PC text console: four pages of 80 x 25 cells, an active (drawn) and a visible page,
// BASIC's PRINT rules (line end, scrolling of rows 1-24, wrap at column 80, 14-column zones).
// Texts are code-page-437 bytes. All drawing goes to the active page.
class Console {
 public:
  explicit Console(Display& display, int videoMode = 3);

  // SCREEN ,,apage,vpage
  void setActivePage(int page);
  void setVisiblePage(int page);
  void setPages(int active, int visible) {
    setActivePage(active);
    setVisiblePage(visible);
  }
  int activePage() const { return active_; }
  int visiblePage() const { return visible_; }

  void color(int fg, int bg);     // a negative value leaves that part unchanged
  void cls();                     // clear the active page in the current colours; cursor 1,1
  void locate(int row, int col);  // 0 leaves that coordinate unchanged
  // The locate while the progress rows are pending, kept for after them; false, with nothing
  // done, when none are.
  bool locateDeferred(int row, int col);
  int cursorRow() const;  // CSRLIN on the active page
  int cursorCol() const;  // POS(0)

  void print(std::string_view text);      // PRINT text;
  void printLine(std::string_view text);  // PRINT text
  void newline();                         // PRINT
  void nextZone();                        // the comma of PRINT
  void printNumber(double value);         // PRINT n; : sign position, digits, trailing blank

  std::uint8_t charAt(int row, int col) const;  // SCREEN(row, col) on the active page
  std::uint8_t attrAt(int row, int col) const;
  std::string rowText(int page, int row) const;       // 80 bytes
  std::string pageText(int page) const;               // 25 rows joined by '\n'
  // On any row of the visible page. Pending progress rows are tested as they would be drawn,
  // without drawing them: a key script's wait asks at every poll of the pass.
  bool visibleContains(std::string_view text) const;
  const Page& page(int n) const;
  int videoMode() const { return videoMode_; }
  void bell();

  // The progress rows are rewritten for every scanned character; they are kept as a pending
  // label and materialised only when anything else touches the console.
  // Row 7: the label and the three memory figures. The label is of static storage (a
  // constant text): it is kept by reference, not copied.
  void deferConstantWorkingRow(std::string_view label);
  void deferLineProgress(long count);  // row 20: " TESTING LINE # " n "   "
  void flushDeferred();
  // The three free-space figures of the working rows, for progress rows drawn by the program.
  void memoryFigures(double& text, double& memory, double& stack);

  // Everything a dialog has on the screen: the four pages, which are active and visible,
  // the colours. A screen taken over by another dialog is given back as it was.
  struct Picture {
    std::array<Page, kPages> pages;
    int active;
    int visible;
    std::uint8_t attr;
  };
  Picture picture() const;
  void restore(const Picture& picture);

  // Show the visible page: `force` before a wait, otherwise at most ~30 times a second.
  void refresh(bool force);

 private:
  void locateNow(int row, int col);
  void put(std::uint8_t ch);
  void putText(std::string_view text);
  void lineEnd();
  void zone();
  void tab();
  void scrollUp(Page& p);
  void writeWorkingRow();
  void writeProgressRow();
  // Whether the pending working row, as drawn on the active page, would hold `text`: -1 when
  // it would not fit on one screen row (then only drawing it tells).
  int pendingWorkingRowHolds(std::string_view text) const;
  // The text the pending progress row would leave on row 20; false when it would not fit.
  bool composeProgressRow(char (&row)[kCols]) const;
  bool settledContains(std::string_view text) const;
  // The label and the figures of the working row, empty for a label that holds a TAB.
  std::string workingRowPrefix(const double (&figures)[3]) const;
  // Rows 1-25 of the visible page holding `text` (bit r-1), as drawn, kept while nothing changes.
  std::uint32_t rowsHolding(std::string_view text) const;
  // Readers are const, but what they read must include the deferred rows.
  void settle() const;
  Page& act() { return pages_[active_]; }
  const Page& act() const { return pages_[active_]; }

  Display& display_;
  std::array<Page, kPages> pages_{};
  int active_ = 0;
  int visible_ = 0;
  std::uint8_t attr_ = 0x07;
  int videoMode_;
  std::uint64_t changes_ = 0;
  std::uint64_t shownChanges_ = ~0ull;
  // deferred progress rows
  std::string_view pendingConstant_;  // the working row's label
  bool workingPending_ = false;
  long pendingCount_ = 0;
  bool progressPending_ = false;
  bool progressLast_ = false;  // which of the two was written last (decides the cursor)
  // A locate after the deferred rows, applied once they are written (0: unchanged).
  int pendingRow_ = 0;
  int pendingCol_ = 0;
  double figureValue_[3] = {};
  std::string figureText_[3];
  // the last search of the visible page: its text, its page and `changes_` then
  mutable std::string searchedText_;
  mutable int searchedPage_ = -1;
  mutable std::uint64_t searchedChanges_ = 0;
  mutable std::uint32_t searchedRows_ = 0;
  // the working row's text as composed for each label lately, and the figures in them
  struct ComposedRow {
    std::string_view label;
    std::string text;
    std::string searchedText;  // the last search on it, at `changes_` then
    std::uint64_t searchedChanges = ~0ull;
    bool holds = false;
  };
  mutable std::array<ComposedRow, 4> composed_;
  mutable double composedFigures_[3] = {};
};

// Where the visible page is drawn: a terminal, or nowhere.
class Display {
 public:
  virtual ~Display() = default;
  virtual void show(const Console& console) = 0;  // draw the visible page now
  virtual void bell() = 0;
  virtual bool rateLimitAllows() { return true; }  // may the console redraw now (~30 a second)
  // The three free-space figures of the working rows.
  virtual void memoryFigures(double& text, double& memory, double& stack) = 0;
};

inline void Console::deferConstantWorkingRow(std::string_view label) {
  pendingConstant_ = label;
  workingPending_ = true;
  progressLast_ = false;
  pendingRow_ = pendingCol_ = 0;
}

inline bool Console::locateDeferred(int row, int col) {
  if (!workingPending_ && !progressPending_) return false;
  // Every output call moves the cursor away from the progress rows; writing them each time
  // would cost more than the scan itself. Either row ends with a line end at column 1, so
  // the locate can as well be applied after them.
  if (row != 0) pendingRow_ = row;
  if (col != 0) pendingCol_ = col;
  return true;
}

inline void Console::locate(int row, int col) {
  if (!locateDeferred(row, col)) locateNow(row, col);
}

inline void Console::memoryFigures(double& text, double& memory, double& stack) {
  display_.memoryFigures(text, memory, stack);
}

}  // namespace qx::platform
