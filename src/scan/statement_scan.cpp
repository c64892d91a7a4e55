#include "scan/statement_scan.h"

#include <array>
#include <cstring>

#include "text/basic_text.h"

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
      const size_t close = text::findByte(line_, '"', q + 1);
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

std::uint64_t WordCursor::rareBytes(size_t from, size_t length) const {
  std::uint64_t marks = 0;
  bool accents = false;
#if defined(__GNUC__) && defined(__SSE2__)
  // Sixteen at a time again, as sixteenAt read them: the bytes up to kPadding past the
  // statement are readable.
  using Bytes = unsigned char __attribute__((vector_size(16)));
  for (size_t i = 0; i < length; i += 16) {
    Bytes v;
    std::memcpy(&v, p_ + from + i, sizeof v);
    const Bytes accented = (Bytes)((Bytes)(v - 129) < 36);
    const Bytes suffixes = (Bytes)(v == '#') | (Bytes)(v == '@');
    accents |= _mm_movemask_epi8(reinterpret_cast<__m128i>(accented)) != 0;
    marks |= std::uint64_t{static_cast<std::uint32_t>(
                 _mm_movemask_epi8(reinterpret_cast<__m128i>(suffixes)))}
             << i;
  }
  if (length < 64) marks &= (std::uint64_t{1} << length) - 1;
#else
  for (size_t i = 0; i < length; ++i) {
    const char c = p_[from + i];
    accents |= static_cast<unsigned char>(c - 129) < 36;
    marks |= std::uint64_t{isTypeSuffix(c)} << i;
  }
#endif
  if (accents)
    for (size_t i = from; i < from + length; ++i) upper_[i] = text::upperChar(p_[i]);
  std::uint64_t kept = 0;
  for (; marks != 0; marks &= marks - 1) {
    const unsigned i = static_cast<unsigned>(std::countr_zero(marks));
    if (typeSuffixKept({p_, n_}, from + i)) kept |= std::uint64_t{1} << i;
  }
  return kept;
}

}  // namespace qx::scan
