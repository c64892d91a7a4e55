/*
 * Models the pages of a text screen with BASIC's cursor, colour, TAB, zone and scrolling rules,
 * and passes them to a Display. Two rows that are rewritten very often, the working row and the
 * progress row, are only noted as pending and drawn when something needs the cells or the cursor.
 * Writers call flushDeferred first and readers call settle, so both see the screen as if the rows
 * had been drawn at once. visibleContains avoids even that by composing the pending rows on the
 * side. The changes_ counter ties this together: it tells refresh whether to show and the search
 * caches whether they still hold.
 */
#include "platform/screen/console.h"

#include <algorithm>

#include "text/basic_text.h"

namespace qx::platform {

namespace {
constexpr int kZoneWidth = 14;
constexpr int kTabWidth = 8;
constexpr int kScrollRows = 24;  // a line end on row 24 or 25 scrolls rows 1-24
constexpr int kWorkingRow = 7;
constexpr int kProgressRow = 20;
constexpr std::string_view kProgressLabel = " TESTING LINE # ";
constexpr std::string_view kProgressTail = "   ";

int clampTo(int v, int lo, int hi) { return std::clamp(v, lo, hi); }
// Rows and columns count from 1, so row 2, column 1 is index kCols. There is no range check here.
Cell& cellAt(Page& p, int row, int col) { return p.cells[(row - 1) * kCols + (col - 1)]; }
const Cell& cellAt(const Page& p, int row, int col) {
  return p.cells[(row - 1) * kCols + (col - 1)];
}
bool inside(int row, int col) { return row >= 1 && row <= kRows && col >= 1 && col <= kCols; }
}  // namespace

Console::Console(Display& display, int videoMode) : display_(display), videoMode_(videoMode) {}

void Console::settle() const {
  // Console objects are never defined const; only the view of them passed around is.
  if (workingPending_ || progressPending_) const_cast<Console*>(this)->flushDeferred();
}

void Console::setActivePage(int page) {
  flushDeferred();
  active_ = clampTo(page, 0, kPages - 1);
}

void Console::setVisiblePage(int page) {
  flushDeferred();
  int v = clampTo(page, 0, kPages - 1);
  // Selecting the page already shown is no change and causes no redraw.
  if (v != visible_) ++changes_;
  visible_ = v;
}

// A negative argument keeps that part of the attribute. For example, color(20, 1) gives foreground
// 4 with blinking and background 1: 0x04 | 0x10 | 0x80 = 0x94.
void Console::color(int fg, int bg) {
  flushDeferred();
  int curFg = attr_ & 0x0F, curBg = (attr_ >> 4) & 0x07, blink = attr_ & 0x80;
  if (fg >= 0) {
    curFg = fg & 0x0F;
    blink = (fg & 0x10) ? 0x80 : 0;  // 16-31: blinking
  }
  if (bg >= 0) curBg = bg & 0x07;
  attr_ = static_cast<std::uint8_t>(curFg | (curBg << 4) | blink);
}

void Console::cls() {
  flushDeferred();
  Page& p = act();
  p.cells.fill(Cell{' ', attr_});
  p.row = 1;
  p.col = 1;
  p.wrapPending = false;
  ++changes_;
}

// A zero keeps that coordinate. The pending wrap is dropped even then, so the next character
// overwrites the last column instead of starting a new row.
void Console::locateNow(int row, int col) {
  Page& p = act();
  // Out-of-range positions are held to the screen rather than stopping the run.
  if (row != 0) p.row = clampTo(row, 1, kRows);
  if (col != 0) p.col = clampTo(col, 1, kCols);
  p.wrapPending = false;
}

Console::Picture Console::picture() const {
  settle();
  return Picture{pages_, active_, visible_, attr_};
}

void Console::restore(const Picture& picture) {
  // Pending rows are drawn now, onto the pages about to be replaced; left pending, they would
  // later be drawn over the restored picture.
  flushDeferred();
  pages_ = picture.pages;
  active_ = picture.active;
  visible_ = picture.visible;
  attr_ = picture.attr;
  ++changes_;
}

int Console::cursorRow() const {
  // Drawing a pending row moves the cursor, so even its position can't be read before that.
  settle();
  return act().row;
}

int Console::cursorCol() const {
  settle();
  return act().col;
}

void Console::print(std::string_view text) {
  flushDeferred();
  putText(text);
}

void Console::printLine(std::string_view text) {
  flushDeferred();
  putText(text);
  lineEnd();
}

void Console::newline() {
  flushDeferred();
  lineEnd();
}

void Console::nextZone() {
  flushDeferred();
  zone();
}

void Console::printNumber(double value) {
  flushDeferred();
  putText(text::printedNumber(value));
}

std::uint8_t Console::charAt(int row, int col) const {
  settle();
  return inside(row, col) ? cellAt(act(), row, col).ch : 0;
}

std::uint8_t Console::attrAt(int row, int col) const {
  settle();
  return inside(row, col) ? cellAt(act(), row, col).attr : 0;
}

std::string Console::rowText(int page, int row) const {
  settle();
  std::string out(kCols, ' ');
  if (page < 0 || page >= kPages || row < 1 || row > kRows) return out;
  const Page& p = pages_[page];
  for (int c = 1; c <= kCols; ++c) out[c - 1] = static_cast<char>(cellAt(p, row, c).ch);
  return out;
}

std::string Console::pageText(int page) const {
  std::string out;
  out.reserve(kRows * (kCols + 1));
  for (int r = 1; r <= kRows; ++r) {
    if (r > 1) out += '\n';
    out += rowText(page, r);
  }
  return out;
}

bool Console::visibleContains(std::string_view text) const {
  if (text.empty()) return true;
  // Pending rows belong to the active page. When another page is visible, they can't affect the
  // answer.
  if ((!workingPending_ && !progressPending_) || active_ != visible_)
    return rowsHolding(text) != 0;
  // Bit r - 1 stands for row r. A pending row is taken out of the mask because its stored cells
  // are out of date: a match there would be for text that is about to be overwritten.
  std::uint32_t drawnRows = ~0u;
  if (workingPending_) {
    const int holds = pendingWorkingRowHolds(text);
    if (holds < 0) return settledContains(text);
    if (holds > 0) return true;
    drawnRows &= ~(1u << (kWorkingRow - 1));
  }
  if (progressPending_) {
    char row[kCols];
    // The row can't be composed on the side, so it is really drawn and the page searched.
    if (!composeProgressRow(row)) return settledContains(text);
    if (std::string_view(row, kCols).find(text) != std::string_view::npos) return true;
    drawnRows &= ~(1u << (kProgressRow - 1));
  }
  return (rowsHolding(text) & drawnRows) != 0;
}

bool Console::settledContains(std::string_view text) const {
  settle();
  return rowsHolding(text) != 0;
}

// Searches row by row, so text that runs over a row end is not found. The last result is reused
// while page, text and changes_ are equal; code that alters cells must therefore raise changes_,
// or stale answers come back.
std::uint32_t Console::rowsHolding(std::string_view text) const {
  if (searchedPage_ == visible_ && searchedChanges_ == changes_ && searchedText_ == text)
    return searchedRows_;
  const Page& p = pages_[visible_];
  char row[kCols];
  std::uint32_t rows = 0;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) row[c - 1] = static_cast<char>(cellAt(p, r, c).ch);
    if (std::string_view(row, kCols).find(text) != std::string_view::npos) rows |= 1u << (r - 1);
  }
  searchedText_.assign(text);
  searchedPage_ = visible_;
  searchedChanges_ = changes_;
  searchedRows_ = rows;
  return rows;
}

// Returns 1 or 0 for whether the row would hold the text, and -1 when that can't be told without
// drawing it.
int Console::pendingWorkingRowHolds(std::string_view text) const {
  double figures[3];
  display_.memoryFigures(figures[0], figures[1], figures[2]);
  // The cached prefixes contain the figures, so new figures make all of them invalid.
  if (!std::equal(figures, figures + 3, composedFigures_)) {
    std::copy(figures, figures + 3, composedFigures_);
    for (ComposedRow& c : composed_) c = ComposedRow{};
  }
  // The pass alternates between a few constant labels: each keeps its text and its answer
  // while the screen does not change.
  ComposedRow* slot = nullptr;
  for (ComposedRow& c : composed_) {
    // Labels are compared by address and length, not by content, so a pending label must be text
    // that stays in place unchanged.
    if (c.label.data() == pendingConstant_.data() && c.label.size() == pendingConstant_.size()) {
      slot = &c;
      break;
    }
    if (!slot && c.label.data() == nullptr) slot = &c;
  }
  if (!slot || slot->label.data() != pendingConstant_.data() ||
      slot->label.size() != pendingConstant_.size()) {
    // No slot is free, so the first one is given up.
    if (!slot) slot = &composed_[0];
    *slot = ComposedRow{};
    slot->label = pendingConstant_;
    slot->text = workingRowPrefix(figures);
  }
  const std::string& prefix = slot->text;
  // A prefix that fills the row would wrap or move a figure to the next row, which this single-row
  // picture can't show.
  if (prefix.empty() || prefix.size() >= kCols) return -1;
  if (slot->searchedChanges == changes_ && slot->searchedText == text) return slot->holds;
  // What the row held beyond the label and the figures stays.
  char row[kCols];
  const Page& p = pages_[active_];
  for (std::size_t c = prefix.size(); c < kCols; ++c)
    row[c] = static_cast<char>(p.cells[(kWorkingRow - 1) * kCols + c].ch);
  prefix.copy(row, prefix.size());
  slot->searchedText.assign(text);
  slot->searchedChanges = changes_;
  slot->holds = std::string_view(row, kCols).find(text) != std::string_view::npos;
  return slot->holds;
}

std::string Console::workingRowPrefix(const double (&figures)[3]) const {
  // As writeWorkingRow draws it: the label, then each figure at the next 14-column zone.
  if (pendingConstant_.find('\t') != std::string_view::npos) return {};
  std::string out(pendingConstant_);
  for (int i = 0; i < 3; ++i) {
    // Gives the same column as zone(): a label of 14 characters is padded to 28, which puts the
    // figure in column 29, as a cursor in column 15 would.
    out.resize((out.size() / kZoneWidth + 1) * kZoneWidth, ' ');
    const bool kept = !figureText_[i].empty() && figures[i] == figureValue_[i];
    out += kept ? figureText_[i] : text::printedNumber(figures[i]);
  }
  return out;
}

bool Console::composeProgressRow(char (&row)[kCols]) const {
  const auto count = static_cast<double>(pendingCount_);
  // Beyond this limit the whole-number formatter is not used; the caller then draws the row, which
  // prints the count as a double.
  if (!(count > -text::kWholeLimit && count < text::kWholeLimit)) return false;
  std::fill(std::begin(row), std::end(row), ' ');
  // The blank after the number and the tail are blanks, as is the rest of the row.
  text::strWholeNumber(pendingCount_, row + kProgressLabel.copy(row, kProgressLabel.size()));
  return true;
}

const Page& Console::page(int n) const {
  settle();
  return pages_[clampTo(n, 0, kPages - 1)];
}

void Console::bell() {
  flushDeferred();
  display_.bell();
}

// A newer count replaces one not yet drawn, so a fast run of counts costs one drawing. A cursor
// position waiting to be applied is dropped, because drawing this row would have moved the cursor
// afterwards anyway.
void Console::deferLineProgress(long count) {
  pendingCount_ = count;
  progressPending_ = true;
  progressLast_ = true;
  pendingRow_ = pendingCol_ = 0;
}

void Console::flushDeferred() {
  if (!workingPending_ && !progressPending_) return;
  const bool working = workingPending_, progress = progressPending_;
  // Cleared before the drawing, so that a nested flush finds nothing to do.
  workingPending_ = progressPending_ = false;
  // The two rows do not overlap; only the order decides where the cursor ends.
  if (progressLast_) {
    if (working) writeWorkingRow();
    if (progress) writeProgressRow();
  } else {
    if (progress) writeProgressRow();
    if (working) writeWorkingRow();
  }
  if (pendingRow_ != 0 || pendingCol_ != 0) {
    const int row = pendingRow_, col = pendingCol_;
    // Taken and cleared first for the same reason: the position must be applied once.
    pendingRow_ = pendingCol_ = 0;
    locate(row, col);
  }
}

void Console::refresh(bool force) {
  // Must precede the comparison, since drawing pending rows raises changes_. When the rate limit
  // refuses, shownChanges_ stays behind and a later refresh still shows the change.
  flushDeferred();
  if (!force && (changes_ == shownChanges_ || !display_.rateLimitAllows())) return;
  display_.show(*this);
  shownChanges_ = changes_;
}

// --- the writing primitives (no flushing: callers have done it) ---

void Console::put(std::uint8_t ch) {
  Page& p = act();
  // Filling the last column only notes the wrap; the next character carries it out. A text of
  // exactly kCols characters followed by a line end therefore uses one row, not two.
  if (p.wrapPending) lineEnd();
  cellAt(p, p.row, p.col) = Cell{ch, attr_};
  ++changes_;
  if (p.col == kCols)
    p.wrapPending = true;
  else
    ++p.col;
}

void Console::putText(std::string_view text) {
  for (char c : text) {
    if (c == '\t')
      tab();
    else
      put(static_cast<std::uint8_t>(c));
  }
}

void Console::tab() {
  // PRINT moves a TAB to the next 8-column stop; every other code shows as its glyph.
  Page& p = act();
  if (p.wrapPending) lineEnd();
  // From columns 1 to 8 the target is 9, from column 9 it is 17. In the last eight columns the
  // target is 81, off the screen, and the TAB becomes a line end.
  int target = ((p.col - 1) / kTabWidth + 1) * kTabWidth + 1;
  if (target > kCols) {
    lineEnd();
    return;
  }
  while (p.col < target) put(' ');
}

void Console::lineEnd() {
  Page& p = act();
  p.wrapPending = false;
  p.col = 1;
  // From row 24 or 25 the cursor ends on row 24, so row 25 is reached only by placing the cursor
  // there.
  if (p.row >= kScrollRows) {
    scrollUp(p);
    p.row = kScrollRows;
  } else {
    ++p.row;
  }
}

void Console::zone() {
  Page& p = act();
  // Unlike tab(), a pending wrap ends the move at the start of the next row, without blanks up to
  // a further stop.
  if (p.wrapPending) {
    lineEnd();
    return;
  }
  // Column 1 leads to 15 and column 15 to 29. From column 71 on the target is 85, so the next zone
  // is on a new row.
  int target = ((p.col - 1) / kZoneWidth + 1) * kZoneWidth + 1;
  if (target > kCols) {
    lineEnd();
    return;
  }
  // The comma of PRINT writes blanks up to the zone, as BASIC does on the screen.
  while (p.col < target) put(' ');
}

void Console::scrollUp(Page& p) {
  // Rows 2 to 24 move up by one and row 24 is cleared in the current colours; row 25 keeps its
  // text. The copy runs forwards, which is right for an overlap whose destination lies first.
  std::copy(p.cells.begin() + kCols, p.cells.begin() + kScrollRows * kCols, p.cells.begin());
  std::fill(p.cells.begin() + (kScrollRows - 1) * kCols, p.cells.begin() + kScrollRows * kCols,
            Cell{' ', attr_});
  ++changes_;
}

// Cells after the last figure are not cleared. pendingWorkingRowHolds and workingRowPrefix predict
// this result, so a change to the layout must be made there too.
void Console::writeWorkingRow() {
  Page& p = act();
  p.row = kWorkingRow;
  p.col = 1;
  p.wrapPending = false;
  putText(pendingConstant_);
  double figures[3];
  display_.memoryFigures(figures[0], figures[1], figures[2]);
  for (int i = 0; i < 3; ++i) {
    // The figures change at most every 100 ms; their text is kept until they do.
    if (figureText_[i].empty() || figures[i] != figureValue_[i]) {
      figureValue_[i] = figures[i];
      figureText_[i] = text::printedNumber(figures[i]);
    }
    zone();
    putText(figureText_[i]);
  }
  lineEnd();
}

void Console::writeProgressRow() {
  Page& p = act();
  p.row = kProgressRow;
  p.col = 1;
  p.wrapPending = false;
  // Blanks out a longer earlier row. The last blank only leaves a pending wrap, which is reset
  // below so that the label starts on this same row. composeProgressRow must give the same
  // picture.
  for (int i = 0; i < kCols; ++i) put(' ');
  p.row = kProgressRow;
  p.col = 1;
  p.wrapPending = false;
  putText(kProgressLabel);
  putText(text::printedNumber(static_cast<double>(pendingCount_)));
  putText(kProgressTail);
  lineEnd();
}

}  // namespace qx::platform
