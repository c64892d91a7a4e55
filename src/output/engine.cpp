#include "output/engine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "output/cell_output.h"
#include "output/line_wrap.h"
#include "text/basic_text.h"

namespace qx::output {

namespace {

constexpr int kColumnWidth = 38;  // the narrowest column a cell may have
constexpr int kMaxColumns = 3;
using detail::kCellGap;
// A wrapped row is started on a fresh page when no more lines than this are left.
constexpr int kWrapReserve = 6;
constexpr int kDefaultPrintableLines = 60;

std::size_t paddingAfter(std::size_t length, std::size_t cellWidth) {
  return (1 + length / cellWidth) * cellWidth - length;
}

// Makes the row buffer hold at least `size` bytes.
[[gnu::noinline]] void growRow(RowState& s, std::size_t size) {
  s.row.resize(std::max(size, 2 * s.row.size()));
}

void appendToRow(RowState& s, std::string_view text) {
  const std::size_t end = s.rowLength + text.size();
  if (s.row.size() < end + detail::kRowSlack) growRow(s, end + detail::kRowSlack);
  std::memcpy(s.row.data() + s.rowLength, text.data(), text.size());
  s.rowLength = end;
}

}  // namespace

void Engine::cellOutput(std::string_view text, CellAction action) {
  port_.enterCellOutput();
  switch (action) {
    case CellAction::kAddCell:
      addCell(text);
      break;
    case CellAction::kEndRow:
      endRow(text);
      break;
    case CellAction::kResetLayout:
      layout();
      break;
    case CellAction::kPageBreak:
      pageStep(text, true);
      break;
  }
}

[[gnu::noinline]] void Engine::layout() {
  // Held to what the cell table holds, so that every page width lays out.
  s_.columnCount = std::clamp(width() / kColumnWidth, 1, kMaxColumns);
  s_.cellWidth = std::max(1, width() / s_.columnCount);
  s_.nextCell = 1;
  s_.linesRemaining = 0;
  // The cells start again at the first one, over those of the row being built.
  if (s_.rowLength != 0) s_.scattered = true;
}

void Engine::addCellSlowly(std::string_view text) {
  if (s_.columnCount == 0 || s_.nextCell == 0 || s_.cellWidth == 0) layout();
  const long long length = static_cast<long long>(text.size());
  if (static_cast<long long>(s_.columnCount - s_.nextCell + 1) * s_.cellWidth < length) {
    endRow(text);
  }
  placeCell(text);
  const long long divisor = std::max(1, s_.cellWidth - kCellGap);
  const long long next = s_.nextCell + 1 + length / divisor;
  if (next > s_.columnCount) {
    endRow(text);
  } else {
    s_.nextCell = static_cast<int>(next);
  }
}

[[gnu::always_inline]] inline void Engine::placeCell(std::string_view text) {
  if (s_.scattered) {
    placeScattered(text);
    return;
  }
  if (text.empty()) return;  // in column order the cell is still empty
  const std::size_t blanks = s_.owedBlanks;
  const std::size_t at = s_.rowLength + blanks;
  const std::size_t end = at + text.size();
  // The CR LF may go after the row; the usual cell wants more room still (addCell).
  if (s_.row.size() < end + detail::kRowSlack) growRow(s_, end + detail::kRowSlack);
  char* row = s_.row.data();
  s_.cells[static_cast<std::size_t>(s_.nextCell)] = {at, text.size()};
  s_.rowLength = end;
  s_.owedBlanks = paddingAfter(text.size(), static_cast<std::size_t>(std::max(1, s_.cellWidth)));
  if (blanks != 0) std::memset(row + at - blanks, ' ', blanks);
  detail::copyCell(row + at, text);
}

[[gnu::noinline]] void Engine::placeScattered(std::string_view text) {
  s_.cells[static_cast<std::size_t>(s_.nextCell)] = {s_.rowLength, text.size()};
  appendToRow(s_, text);
}

std::string_view Engine::assembleScattered(std::string& out) const {
  const int columns = std::min(s_.columnCount, kMaxColumns);
  const std::size_t cw = static_cast<std::size_t>(std::max(1, s_.cellWidth));
  std::size_t lastPad = 0;
  for (int i = 1; i <= columns; ++i) {
    const CellSpan& span = s_.cells[static_cast<std::size_t>(i)];
    if (span.length == 0) continue;
    out.append(s_.row, span.offset, span.length);
    lastPad = paddingAfter(span.length, cw);
    out.append(lastPad, ' ');
  }
  // The padding after the last cell goes.
  return std::string_view(out).substr(0, out.size() - lastPad);
}

std::string_view Engine::trimRight(std::string_view row) {
  while (!row.empty() && row.back() == ' ') row.remove_suffix(1);
  return row;
}

bool Engine::printsPlainly() const {
  const std::size_t size = s_.rowLength;
  // A row with text has room for the CR LF after it (placeCell, addCell).
  return !s_.scattered && size != 0 && s_.row[size - 1] != ' ' &&
         static_cast<long long>(size) <= width();
}

bool Engine::countsPlainly() const {
  if (!pageControlOn()) return true;
  const int counted = s_.lineCounter;
  return counted >= 0 && counted < settings_.printableLines - 1;
}

void Engine::endRow(std::string_view text) {
  if (!printsPlainly()) [[unlikely]] {
    endRowSlowly(text);
    return;
  }
  port_.writeLineInPlace(s_.row.data(), s_.rowLength);
  // The count is decided after the write, as printRow's is: a handler may have run.
  if (!countsPlainly()) [[unlikely]] {
    countLines(0);
    resetRow();
    pageStep(text, false);
    return;
  }
  // countLines(0) then countLines(1), neither reaching the page's end: no eject, no header.
  if (pageControlOn()) {
    ++s_.lineCounter;
  } else {
    s_.lineCounter = 3;
  }
  s_.linesRemaining = settings_.printableLines - s_.lineCounter;
  resetRow();
}

void Engine::resetRow() {
  s_.nextCell = 1;
  s_.rowLength = 0;
  s_.cells = {};
  s_.owedBlanks = 0;
  s_.scattered = false;
}

void Engine::endRowSlowly(std::string_view text) {
  if (s_.scattered) {
    printScatteredRow();
  } else {
    if (s_.row.size() < s_.rowLength + 2) growRow(s_, s_.rowLength + 2);
    const std::string_view row = trimRight(std::string_view(s_.row.data(), s_.rowLength));
    // The CR LF may go after the row only where it overwrites none of the row's own bytes,
    // which a retried or abandoned line still needs.
    printRow(row, row.size() == s_.rowLength);
  }
  resetRow();
  pageStep(text, false);
}

void Engine::printScatteredRow() {
  std::string assembled;
  printRow(trimRight(assembleScattered(assembled)), false);
}

[[gnu::always_inline]] inline void Engine::pageStep(std::string_view text, bool pageBreak) {
  countLines(pageBreak ? kForcedEject : 1);
  if (!text.empty()) pageHeaderAtTop();
}

[[gnu::always_inline]] inline void Engine::pageHeaderAtTop() {
  if (s_.linesRemaining == settings_.printableLines) printTopHeader();
}

void Engine::printTopHeader() {
  printPageHeader("", port_.sourceName(), kPageHeaderRule, width(), 0);
}

int Engine::advanceLines(int n) {
  return countLines(n);
}

[[gnu::always_inline]] inline int Engine::countLines(int n) {
  if (pageControlOn()) {
    addToLineCounter(n);
    if (settings_.printableLines < 1) settings_.printableLines = kDefaultPrintableLines;
    if (s_.lineCounter >= settings_.printableLines) {
      port_.writeLine(settings_.formFeedText);
      s_.lineCounter = 0;
    }
  } else {
    s_.lineCounter = 3;
  }
  s_.linesRemaining = settings_.printableLines - s_.lineCounter;
  return s_.linesRemaining;
}

[[gnu::always_inline]] inline void Engine::printRow(std::string_view row, bool inBuffer) {
  if (static_cast<long long>(row.size()) > width()) {
    printWrapped(row);
    return;
  }
  if (inBuffer) {
    port_.writeLineInPlace(s_.row.data(), row.size());
  } else {
    port_.writeLine(row);
  }
  countLines(0);
}

void Engine::printWrapped(std::string_view row) {
  if (s_.linesRemaining <= kWrapReserve) {
    countLines(kForcedEject);
    pageHeaderAtTop();
  }
  countLines(wrapRow(row, width(), port_));
}

void Engine::addToLineCounter(int n) {
  // The counter is 16 bits wide; a huge typed page length must not wrap it round.
  constexpr int kMax = std::numeric_limits<std::int16_t>::max();
  const long long sum = static_cast<long long>(s_.lineCounter) + n;
  s_.lineCounter = static_cast<std::int16_t>(std::clamp<long long>(sum, -kMax - 1, kMax));
}

void Engine::printPageHeader(std::string_view title, std::string_view fileName, int ruleCode,
                             int width, int extraRule) {
  const std::string rule(static_cast<std::size_t>(std::max(0, width)), static_cast<char>(ruleCode));
  // Date, blank, time and the bracket marks take 25 columns besides the title.
  const long long keep = std::max<long long>(
      0, static_cast<long long>(width) - static_cast<long long>(title.size()) - 25);
  const std::string_view name =
      fileName.substr(fileName.size() - std::min<std::size_t>(fileName.size(), keep));
  if (extraRule != 0) {
    port_.writeLine(rule);
    addToLineCounter(1);
  }
  std::string line(title);
  line += " [ ";
  line += name;
  line += " ] ";
  line += port_.date();
  line += ' ';
  line += port_.time();
  port_.writeLine(line);
  port_.writeLine(rule);
  port_.writeLine("");
  addToLineCounter(3);
}

void Engine::printSectionHeader(std::string_view title) {
  constexpr int kRoomForHeading = 10;
  if (s_.linesRemaining < kRoomForHeading) cellOutput("-", kPageBreak);
  cellOutput("", kEndRow);
  std::string heading = "> > > ";
  heading += title;
  heading += " < < <";
  const long long blanks = std::max<long long>(
      0, text::roundHalfEven((width() - static_cast<double>(heading.size())) / 2));
  std::string row(static_cast<std::size_t>(blanks), ' ');
  row += text::toUpper(heading);
  cellOutput(row, kAddCell);
  cellOutput("", kEndRow);
}

}  // namespace qx::output
