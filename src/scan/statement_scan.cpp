#include "scan/statement_scan.h"

#include "scan/basic_text.h"

namespace qx::scan {

namespace {

constexpr size_t npos = std::string_view::npos;

}  // namespace

bool StatementCursor::next(std::string_view& statement) {
  if (done_) return false;
  const size_t last = line_.size() - 1;
  for (;;) {
    const size_t c = colon_.at(from_);
    if (c == npos) break;
    const size_t q = quote_.at(from_);
    if (q != npos && q < c) {
      const size_t close = findByte(line_, '"', q + 1);
      if (close == npos || close >= last) break;
      from_ = close + 1;
      continue;
    }
    if (c >= last) break;
    statement = line_.substr(start_, c - start_);
    start_ = from_ = c + 1;
    return true;
  }
  statement = line_.substr(start_);
  done_ = true;
  return true;
}

void WordCursor::upperCaseByTable(size_t from, size_t length) const {
  for (size_t i = from; i < from + length; ++i) upper_[i] = upperChar(p_[i]);
}

}  // namespace qx::scan
