#pragma once

#include <string_view>

#include "output/cell_action.h"

namespace qx::classify {

// Where a recorded item goes: cells and rows of list 1 (the output engine's cellOutput
// actions) and one upper-cased record of the work file.
class ItemSink {
 public:
  virtual ~ItemSink() = default;
  virtual void cellOutput(std::string_view text, output::CellAction action) = 0;
  virtual void appendRecord(std::string_view upperText) = 0;
  // cellOutput(cell, kAddCell) then appendRecord(record): the two calls of nearly every word,
  // made in one by the sinks that see every word.
  virtual void wordItem(std::string_view cell, std::string_view upperRecord) {
    cellOutput(cell, output::kAddCell);
    appendRecord(upperRecord);
  }
  virtual int layoutWidth() = 0;
  // A rule of `c` across the layout as one cell. The width is the sink's when the rule reaches
  // it: a sink that passes items on later passes the rule on whole.
  virtual void ruleCell(char c);
};

}  // namespace qx::classify
