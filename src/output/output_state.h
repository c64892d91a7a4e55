#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/dos/dos.h"

namespace qx::output {

// Where a cell's text lies in RowState::row.
struct CellSpan {
  std::size_t offset = 0;
  std::size_t length = 0;  // 0: the cell is empty
};

// The engine's cells, row and line count.
struct RowState {
  int columnCount = 0;
  int cellWidth = 0;
  int nextCell = 0;  // 0: layout not computed yet
  // The row being built: the first rowLength bytes of `row` (which only grows, so that a row
  // costs no allocation). Cells come in column order, so the row is put together as they
  // arrive: a cell's padding is added when the next one comes. A reset in the middle of a row
  // breaks that order (`scattered`); such a row is assembled from the spans when it ends.
  std::string row;
  std::size_t rowLength = 0;
  std::array<CellSpan, 4> cells{};  // 1..3 used
  std::size_t owedBlanks = 0;       // the padding of the row's last cell, not yet in `row`
  bool scattered = false;
  std::int16_t lineCounter = 0;
  int linesRemaining = 0;
};

// The page settings the engine reads; the setup loads and changes them.
struct PageSettings {
  std::int16_t layoutWidth = 0;
  std::string formFeedText;  // "\f" while page format control is on
  std::int16_t printableLines = 0;
};

// What the output owns for a run: the engine's rows, the page settings and the output channel
// (the opened printer).
struct OutputState {
  RowState rows;
  PageSettings page;
  std::unique_ptr<platform::OutputFile> channel;
};

}  // namespace qx::output
