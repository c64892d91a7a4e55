/*
 * Builds a rule as one cell: up to 256 characters in a stack buffer, more in a temporary string,
 * and a negative width gives an empty text.
 */
#include "classify/item_sink.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "output/cell_action.h"

namespace qx::classify {

void ItemSink::ruleCell(char c) {
  // The usual widths need no allocation.
  const auto width = static_cast<size_t>(std::max(0, layoutWidth()));
  char shortRule[256];
  if (width > sizeof shortRule) {
    cellOutput(std::string(width, c), output::kAddCell);
    return;
  }
  std::memset(shortRule, c, width);
  cellOutput({shortRule, width}, output::kAddCell);
}

}  // namespace qx::classify
