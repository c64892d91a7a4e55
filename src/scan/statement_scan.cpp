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

namespace {

bool isAsciiLetter(char c) {
  return static_cast<unsigned char>((c | 32) - 'a') < 26;
}

bool isAsciiLetterOrDigit(char c) {
  return isAsciiLetter(c) || static_cast<unsigned char>(c - '0') < 10;
}

bool isTypeSuffix(char c) {
  return c == '#' || c == '@';
}

}  // namespace

bool typeSuffixKept(std::string_view s, size_t at) {
  if (at + 1 < s.size() && isAsciiLetterOrDigit(s[at + 1])) return false;
  // Taken left to right, every "#" or "@" of a run after a name is kept but maybe the last,
  // and none when there is no name before the run.
  size_t end = at;
  while (end > 0 && isTypeSuffix(s[end - 1])) --end;
  size_t begin = end;
  while (begin > 0 && isAsciiLetterOrDigit(s[begin - 1])) --begin;
  return begin < end && isAsciiLetter(s[begin]);
}

std::uint64_t WordCursor::keptSuffixes(size_t from, std::uint64_t marks) const {
  std::uint64_t kept = 0;
  for (; marks != 0; marks &= marks - 1) {
    const unsigned i = static_cast<unsigned>(std::countr_zero(marks));
    if (typeSuffixKept({p_, n_}, from + i)) kept |= std::uint64_t{1} << i;
  }
  return kept;
}

void WordCursor::upperCaseByTable(size_t from, size_t length) const {
  for (size_t i = from; i < from + length; ++i) upper_[i] = upperChar(p_[i]);
}

}  // namespace qx::scan
