#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "output/cell_action.h"
#include "output/output_state.h"
#include "text/byte_moves.h"

namespace qx::output {

// What the engine needs from the outside world. Everything else it does is arithmetic on
// RowState and the three page settings.
class OutputPort {
 public:
  virtual ~OutputPort() = default;
  // One line to the output channel; the port adds CR LF. A line is written whole or, after
  // a failure, retried whole by the port, so the engine never sees a half-written line.
  virtual void writeLine(std::string_view bytes) = 0;
  // The same for a line with room for the CR LF in the two bytes after it, which the port
  // may overwrite: the usual row goes out without being copied.
  virtual void writeLineInPlace(char* bytes, std::size_t size) = 0;
  virtual std::string date() = 0;        // mm-dd-yyyy
  virtual std::string time() = 0;        // hh:mm:ss
  virtual std::string sourceName() = 0;  // the file being read, for page headers
  // Called at the start of every cellOutput call (the screen cursor goes to row 22).
  virtual void enterCellOutput() = 0;
};

inline constexpr int kPageHeaderRule = 197;

// The cell, row and page engine over the program's output state. Cheap to build: it holds
// only references, so each call from the program makes a fresh one.
class Engine {
 public:
  Engine(RowState& state, PageSettings& settings, OutputPort& port)
      : s_(state), settings_(settings), port_(port) {}

  void cellOutput(std::string_view text, CellAction action);
  // cellOutput(text, kAddCell) and (text, kEndRow) for a caller that has made the port's
  // enterCellOutput itself.
  void addCell(std::string_view text);
  void endRow(std::string_view text);
  int advanceLines(int n);
  void printPageHeader(std::string_view title, std::string_view fileName, int ruleCode, int width,
                       int extraRule);
  void printSectionHeader(std::string_view title);

  int width() const { return settings_.layoutWidth; }
  // Asked for every line: a length and one byte, not a string comparison.
  bool pageControlOn() const {
    const std::string& ff = settings_.formFeedText;
    return ff.size() == 1 && ff[0] == '\f';
  }

 private:
  void layout();
  // A cell in column order, not the first or an empty one, leaving the gap in its column:
  // the one the usual cell needs. Every other case goes through addCellSlowly.
  bool placesPlainly(std::size_t length) const;
  void addCellSlowly(std::string_view text);
  void placeCell(std::string_view text);
  void placeScattered(std::string_view text);
  // A row whose cells a reset has put out of order, put together in `out`.
  std::string_view assembleScattered(std::string& out) const;
  static std::string_view trimRight(std::string_view row);
  // A row in column order that ends in text and fits the page: written from the row buffer
  // without trimming. Once written, a line that leaves the page unfinished is counted
  // without a page step.
  bool printsPlainly() const;
  bool countsPlainly() const;
  void endRowSlowly(std::string_view text);
  void resetRow();
  void printScatteredRow();
  void pageStep(std::string_view text, bool pageBreak);
  // `inBuffer`: the row is the whole of the row buffer, which has room for the CR LF after it.
  void printRow(std::string_view row, bool inBuffer);
  void printWrapped(std::string_view row);
  int countLines(int n);  // advanceLines
  // The header of a page the last line count has just begun.
  void pageHeaderAtTop();
  void printTopHeader();
  void addToLineCounter(int n);

  RowState& s_;
  PageSettings& settings_;
  OutputPort& port_;
};

namespace detail {

// A cell's text must leave this many characters free, or it claims the next cell too.
inline constexpr int kCellGap = 5;
// Room after a placed cell's padding and text: fillBlanks' first 48 bytes and its overshoot,
// the CR LF.
inline constexpr std::size_t kRowSlack = 64;

// Fills [to, to + n) with blanks: 48 bytes whatever n is (nearly every cell's padding), then
// 16 at a time, overshooting by less than 16.
inline void fillBlanks(char* to, std::size_t n) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020;
  for (int i = 0; i < 6; ++i) std::memcpy(to + 8 * i, &kBlanks, 8);
  for (std::size_t i = 48; i < n; i += 16) {
    std::memcpy(to + i, &kBlanks, 8);
    std::memcpy(to + i + 8, &kBlanks, 8);
  }
}

// A cell's text, in the few fixed-size moves the text library makes (a call to memcpy costs
// more than the copy at these sizes).
inline void copyCell(char* to, std::string_view cell) {
  text::copyBytes(to, cell.data(), cell.size());
}

}  // namespace detail

inline bool Engine::placesPlainly(std::size_t length) const {
  // cellWidth is 0 until the first layout, so a layout has been made; nextCell then lies in
  // 1..columnCount.
  return !s_.scattered && length != 0 &&
         static_cast<long long>(length) + detail::kCellGap < s_.cellWidth &&
         s_.rowLength + s_.owedBlanks + length + detail::kRowSlack <= s_.row.size();
}

inline void Engine::addCell(std::string_view text) {
  const std::size_t n = text.size();
  if (!placesPlainly(n)) [[unlikely]] {
    addCellSlowly(text);
    return;
  }
  RowState& s = s_;
  char* row = s.row.data();
  const std::size_t at = s.rowLength + s.owedBlanks;
  detail::fillBlanks(row + s.rowLength, s.owedBlanks);
  detail::copyCell(row + at, text);
  s.cells[static_cast<std::size_t>(s.nextCell)] = {at, n};
  s.rowLength = at + n;
  // Shorter than the cell: the padding fills it.
  s.owedBlanks = static_cast<std::size_t>(s.cellWidth) - n;
  if (s.nextCell == s.columnCount) {
    endRow(text);
  } else {
    ++s.nextCell;
  }
}

}  // namespace qx::output
