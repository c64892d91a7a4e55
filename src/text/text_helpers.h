#pragma once

#include <cstring>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Text functions of the first pass. They are pure: the progress rows that accompany them are
// shown by the callers (see progress.h), so they can be tested without a screen.
namespace qx::text {

// Without its leading blanks (code 32 only).
inline std::string_view trimLeft(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i == text.size() ? std::string_view{} : text.substr(i);
}
// Without its leading blanks and without every trailing blank and "=", in any mix.
inline std::string_view trimBoth(std::string_view text) {
  text = trimLeft(text);
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '=')) --end;
  return end == 0 ? std::string_view{} : text.substr(0, end);
}
// The first occurrence at or after `from`, or npos.
size_t findText(std::string_view text, std::string_view search, size_t from = 0);
// Every occurrence replaced, scanning left to right; the search goes on after the inserted
// replacement, so it is never searched again.
std::string replaceAll(std::string_view text, std::string_view search,
                       std::string_view replacement);
// Empty, or blanks only.
inline bool isBlank(std::string_view text) {
  for (char c : text)
    if (c != ' ') return false;
  return true;
}

// The first `c` at or after `from`, or npos. Reads nothing outside the text.
inline size_t findByte(std::string_view text, char c, size_t from = 0) {
  const char* p = text.data();
  const size_t n = text.size();
  size_t i = from;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(c);
  auto hits = [&](size_t at) {
    __m128i v;
    std::memcpy(&v, p + at, sizeof v);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted)));
  };
  for (; i + 16 <= n; i += 16)
    if (const unsigned m = hits(i)) return i + static_cast<size_t>(__builtin_ctz(m));
  if (i >= n) return std::string_view::npos;
  if (n >= 16) {  // the last sixteen bytes, of which the lanes before i are already searched
    const unsigned m = hits(n - 16) >> (16 - (n - i));
    return m != 0 ? i + static_cast<size_t>(__builtin_ctz(m)) : std::string_view::npos;
  }
#endif
  for (; i < n; ++i)
    if (p[i] == c) return i;
  return std::string_view::npos;
}

// The next occurrence of a character at or after a position that only grows, found once:
// the scans of a line stay linear however many quotes, colons or apostrophes it holds.
class NextOf {
 public:
  NextOf(std::string_view text, char c) : text_(text), c_(c) {}
  size_t at(size_t from) {
    if (!known_ || (found_ != std::string_view::npos && found_ < from)) {
      found_ = findByte(text_, c_, from);
      known_ = true;
    }
    return found_;
  }

 private:
  std::string_view text_;
  char c_;
  size_t found_ = std::string_view::npos;
  bool known_ = false;
};

}  // namespace qx::text
