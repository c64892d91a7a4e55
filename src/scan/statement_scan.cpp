#include "scan/statement_scan.h"

#include <array>
#include <cstring>

#include "text/basic_text.h"

namespace qx::scan {

namespace {

// 1 a digit, 2 a letter (ASCII only).
constexpr auto kNameBytes = [] {
  std::array<unsigned char, 256> kinds{};
  for (int c = '0'; c <= '9'; ++c) kinds[c] = 1;
  for (int c = 'A'; c <= 'Z'; ++c) kinds[c] = kinds[c + 32] = 2;
  return kinds;
}();

bool isAsciiLetter(char c) {
  return kNameBytes[static_cast<unsigned char>(c)] == 2;
}

bool isAsciiLetterOrDigit(char c) {
  return kNameBytes[static_cast<unsigned char>(c)] != 0;
}

bool isTypeSuffix(char c) {
  return c == '#' || c == '@';
}

}  // namespace

namespace {

inline bool suffixKept(const char* s, size_t n, size_t at) {
  if (at + 1 < n && isAsciiLetterOrDigit(s[at + 1])) return false;
  // Taken left to right, every "#" or "@" of a run after a name is kept but maybe the last,
  // and none when there is no name before the run.
  size_t end = at;
  while (end > 0 && isTypeSuffix(s[end - 1])) --end;
  size_t begin = end;
  while (begin > 0 && isAsciiLetterOrDigit(s[begin - 1])) --begin;
  return begin < end && isAsciiLetter(s[begin]);
}

}  // namespace

bool typeSuffixKept(std::string_view s, size_t at) {
  return suffixKept(s.data(), s.size(), at);
}

std::uint64_t WordCursor::rareBytes(size_t from, size_t length, std::uint64_t marks,
                                    bool accents) const {
  // The accents were told sixteen bytes at a time, some of them past the step: the table gives
  // the same bytes wherever it is not needed.
  if (accents)
    for (size_t i = from; i < from + length; ++i) upper_[i] = text::upperChar(p_[i]);
  std::uint64_t kept = 0;
  for (; marks != 0; marks &= marks - 1) {
    const unsigned i = static_cast<unsigned>(std::countr_zero(marks));
    if (suffixKept(p_, n_, from + i)) kept |= std::uint64_t{1} << i;
  }
  return kept;
}

}  // namespace qx::scan
