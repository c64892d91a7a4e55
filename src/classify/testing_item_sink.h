/*
 * Stands in for a real ItemSink in tests, turning cell calls into tagged strings and keeping
 * record texts for comparison afterwards. Cells and records go into separate lists, so the order
 * between a cell and a record is not kept.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "classify/item_sink.h"
#include "output/cell_action.h"

namespace qx::classify {

// Remembers every cellOutput call ("add:TEXT", "end:TEXT", "reset:", "other:") and every
// record, in order.
class RecordingSink : public ItemSink {
 public:
  explicit RecordingSink(int width = 96) : width_(width) {}

  void cellOutput(std::string_view text, output::CellAction action) override {
    const char* name = action == output::kAddCell       ? "add:"
                       : action == output::kEndRow      ? "end:"
                       : action == output::kResetLayout ? "reset:"
                                                        : "other:";
    // Copied, because the view may point into a buffer that the caller reuses for its next item.
    cells.push_back(std::string(name) + std::string(text));
  }
  void appendRecord(std::string_view upperText) override { records.emplace_back(upperText); }
  int layoutWidth() override { return width_; }

  std::vector<std::string> cells;
  std::vector<std::string> records;

 private:
  int width_;
};

}  // namespace qx::classify
