#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Whole-line tests, sixteen bytes at a step: nearly every line passes them with nothing found.
namespace qx::text {

// What a line holds that the scan has work for; most lines hold few of them.
struct LineBytes {
  bool controlOrHigh = false;  // a code below 32, or 127 and up
  bool quote = false;
  bool apostrophe = false;
  bool colon = false;
  bool blankThenEgcr = false;  // a blank followed by an upper-case E, G, C or R
  bool dollarThenI = false;    // "$" followed by I or i: perhaps "$INCLUDE"
};
// The text must be followed by 16 readable bytes (of any value).
inline LineBytes lineBytes(std::string_view text);
// The text copied to `to` (which has room for 16 bytes more than the text), and whether a TAB
// is among its bytes, in one sweep. Reads nothing outside the text.
inline bool copyFindingTab(std::string_view text, char* to);
// How many blanks and TABs, in any mix, begin the text; `tab` is set if a TAB is among them.
// Reads nothing outside the text.
inline size_t leadingBlanks(std::string_view text, bool& tab);
// Each code below 32, or 127 and up, made a blank. The text must be followed by 16 writable
// bytes, which keep their values: nearly every line has one such code (its carriage return).
inline void blankControlCodes(char* text, size_t length);
// The first blank at or after `from` that an upper-case E, G, C or R follows (where every
// keyword that splitBranchKeywords looks for begins), or npos.
inline size_t findBlankThenEgcr(std::string_view text, size_t from = 0);
// at(i) for each such blank in turn, in one sweep of the text, until at gives false.
template <class At>
inline void forEachBlankThenEgcr(std::string_view text, At&& at);
// How many of the eight bytes at `p`, from the first, are ASCII digits (0 to 8), told in one
// word instead of a byte loop: line numbers and the numbers of a statement are mostly longer
// than a few digits.
inline size_t leadingDigits8(const char* p);
// The text upper-cased into `to` (the code page's letters from 128 up too). Both the text and
// `to` are read or written up to 15 bytes past the text's length (what is written there is of
// no use): a statement is upper-cased once for all its words.
void upperCaseText(std::string_view text, char* to);

namespace detail {

#if defined(__GNUC__)
// GCC and Clang vectors: plain SSE2 (or NEON) compares; a mask move where SSE2 has one.
using Bytes = unsigned char __attribute__((vector_size(16)));

inline Bytes load(const char* p) {
  Bytes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Whether any byte has its top bit set (every byte of a compare's result is 0 or 0xFF).
inline bool any(Bytes v) {
#if defined(__SSE2__)
  return _mm_movemask_epi8(reinterpret_cast<__m128i>(v)) != 0;
#else
  std::uint64_t halves[2];
  std::memcpy(halves, &v, sizeof halves);
  return ((halves[0] | halves[1]) & 0x8080808080808080ull) != 0;
#endif
}
#endif

inline void noteByte(LineBytes& found, unsigned char c) {
  found.controlOrHigh |= static_cast<unsigned char>(c - 32) >= 95;
  found.quote |= c == '"';
  found.apostrophe |= c == '\'';
  found.colon |= c == ':';
}

inline bool blankThenEgcrAt(const char* p, size_t i) {
  return p[i] == ' ' && (p[i + 1] == 'E' || p[i + 1] == 'G' || p[i + 1] == 'C' || p[i + 1] == 'R');
}

#if defined(__GNUC__) && defined(__SSE2__)
// Bit j: the block at `at` has a blank and E, G, C or R at at + j (p[at + 16] is read too).
inline unsigned blankThenEgcrBits(const char* p, size_t at) {
  const Bytes a = load(p + at), b = load(p + at + 1);
  const Bytes found = (Bytes)((a == ' ') & (((b | 4) == 'G') | (b == 'R') | (b == 'E')));
  return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(found)));
}
#endif

}  // namespace detail

inline LineBytes lineBytes(std::string_view text) {
  LineBytes found;
  const char* p = text.data();
  const size_t n = text.size();
  if (n == 0) return found;
  detail::noteByte(found, static_cast<unsigned char>(p[0]));
#if defined(__GNUC__)
  // Each block tests the sixteen bytes from p + i + 1 on, with the byte before each for the
  // pair tests. Whatever a block finds stays found, so a long line's last block overlaps the
  // one before it and ends with the text; a short line's one block reads the padding but only
  // uses the text.
  using detail::any;
  using detail::Bytes;
  using detail::load;
  using Signed = signed char __attribute__((vector_size(16)));
  Bytes odd{}, quote{}, apostrophe{}, colon{}, egcr{}, include{};
  auto block = [&](size_t i, Bytes inText) {
    const Bytes a = load(p + i), b = load(p + i + 1);
    // Below 32 or from 127 up: after adding 1, 127 and up read as negative.
    odd |= (Bytes)((Signed)(b + 1) < 33) & inText;
    quote |= (Bytes)(b == '"') & inText;
    apostrophe |= (Bytes)(b == '\'') & inText;
    colon |= (Bytes)(b == ':') & inText;
    egcr |= (Bytes)((a == ' ') & (((b | 4) == 'G') | (b == 'R') | (b == 'E'))) & inText;
    include |= (Bytes)((a == '$') & ((b | 32) == 'i')) & inText;
  };
  if (n >= 17) {
    size_t i = 0;
    for (; i + 17 <= n; i += 16) block(i, ~Bytes{});
    if (i + 1 < n) block(n - 17, ~Bytes{});
  } else if (n >= 2) {
    const Bytes lanes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    block(0, (Bytes)(lanes < static_cast<unsigned char>(n - 1)));
  }
  found.controlOrHigh |= any(odd);
  found.quote |= any(quote);
  found.apostrophe |= any(apostrophe);
  found.colon |= any(colon);
  found.blankThenEgcr = any(egcr);
  found.dollarThenI = any(include);
#else
  for (size_t i = 1; i < n; ++i) {
    detail::noteByte(found, static_cast<unsigned char>(p[i]));
    found.blankThenEgcr |= detail::blankThenEgcrAt(p, i - 1);
    found.dollarThenI |= p[i - 1] == '$' && (p[i] | 32) == 'i';
  }
#endif
  return found;
}

inline bool copyFindingTab(std::string_view text, char* to) {
  const char* p = text.data();
  const size_t n = text.size();
#if defined(__GNUC__)
  using detail::any;
  using detail::Bytes;
  using detail::load;
  if (n < 16) {  // a short line: the copy's room is read, its lanes past the text ignored
    std::memcpy(to, p, n);
    const Bytes lanes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    return any((Bytes)(load(to) == '\t') & (Bytes)(lanes < static_cast<unsigned char>(n)));
  }
  Bytes tabs{};
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const Bytes v = load(p + i);
    std::memcpy(to + i, &v, sizeof v);
    tabs |= (Bytes)(v == '\t');
  }
  if (i < n) {  // the last sixteen bytes, overlapping the ones before
    const Bytes v = load(p + n - 16);
    std::memcpy(to + n - 16, &v, sizeof v);
    tabs |= (Bytes)(v == '\t');
  }
  return any(tabs);
#else
  std::memcpy(to, p, n);
  return std::memchr(p, '\t', n) != nullptr;
#endif
}

inline size_t findBlankThenEgcr(std::string_view text, size_t from) {
  const char* p = text.data();
  const size_t n = text.size();
  size_t i = from;
#if defined(__GNUC__) && defined(__SSE2__)
  using detail::Bytes;
  using detail::load;
  // The places of the block at `at` that begin a blank and E, G, C or R (p[at + 16] is read
  // too); C and G differ in one bit only: one compare finds both.
  auto positions = [&](size_t at) {
    const Bytes a = load(p + at), b = load(p + at + 1);
    const Bytes found = (Bytes)((a == ' ') & (((b | 4) == 'G') | (b == 'R') | (b == 'E')));
    return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(found)));
  };
  for (; i + 17 <= n; i += 16)
    if (const unsigned found = positions(i))
      return i + static_cast<size_t>(std::countr_zero(found));
  if (i + 1 < n && n >= 17) {
    // The last block ends with the text and overlaps the one before: the places before `i`
    // are already known to hold none.
    const size_t at = n - 17;
    const unsigned found = positions(at) >> (i - at);
    return found ? i + static_cast<size_t>(std::countr_zero(found)) : std::string_view::npos;
  }
#endif
  for (; i + 1 < n; ++i)
    if (p[i] == ' ' && (p[i + 1] == 'E' || p[i + 1] == 'G' || p[i + 1] == 'C' || p[i + 1] == 'R'))
      return i;
  return std::string_view::npos;
}

template <class At>
inline void forEachBlankThenEgcr(std::string_view text, At&& at) {
  const char* p = text.data();
  const size_t n = text.size();
  size_t i = 0;
#if defined(__GNUC__) && defined(__SSE2__)
  if (n >= 17) {
    for (; i + 17 <= n; i += 16)
      for (unsigned m = detail::blankThenEgcrBits(p, i); m != 0; m &= m - 1)
        if (!at(i + static_cast<size_t>(std::countr_zero(m)))) return;
    if (i + 1 < n) {  // the last block ends with the text; its places before `i` are done
      const size_t last = n - 17;
      for (unsigned m = detail::blankThenEgcrBits(p, last) >> (i - last); m != 0; m &= m - 1)
        if (!at(i + static_cast<size_t>(std::countr_zero(m)))) return;
    }
    return;
  }
#endif
  for (; i + 1 < n; ++i)
    if (detail::blankThenEgcrAt(p, i) && !at(i)) return;
}

inline size_t leadingDigits8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kTops = 0x8080808080808080ull;
  // Each byte less '0' is below 10 for a digit; adding 118 to its low seven bits sets the top
  // bit from 10 up, without a carry into the next byte, and the byte's own top bit covers 128
  // and up.
  const std::uint64_t x = w ^ 0x3030303030303030ull;
  const std::uint64_t others = (((x & kLow7) + 0x7676767676767676ull) | x) & kTops;
  return others == 0 ? 8 : static_cast<size_t>(std::countr_zero(others)) / 8;
}

inline size_t leadingBlanks(std::string_view text, bool& tab) {
  const char* p = text.data();
  const size_t n = text.size();
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    __m128i v;
    std::memcpy(&v, p + i, sizeof v);
    const __m128i tabs = _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'));
    const auto blank = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(tabs, _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')))));
    const auto tabBits = static_cast<unsigned>(_mm_movemask_epi8(tabs));
    if (blank != 0xFFFF) {
      const unsigned k = static_cast<unsigned>(__builtin_ctz(~blank));
      tab |= (tabBits & ((1u << k) - 1)) != 0;
      return i + k;
    }
    tab |= tabBits != 0;
  }
#endif
  for (; i < n; ++i) {
    if (p[i] != ' ' && p[i] != '\t') break;
    tab |= p[i] == '\t';
  }
  return i;
}

inline void blankControlCodes(char* p, size_t n) {
#if defined(__GNUC__)
  using detail::Bytes;
  using Signed = signed char __attribute__((vector_size(16)));
  const Bytes lanes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (size_t i = 0; i < n; i += 16) {
    const Bytes v = detail::load(p + i);
    const size_t left = n - i;
    const Bytes inText = left >= 16 ? ~Bytes{} : (Bytes)(lanes < static_cast<unsigned char>(left));
    // Below 32 or from 127 up: after adding 1, 127 and up read as negative.
    const Bytes odd = (Bytes)((Signed)(v + 1) < 33) & inText;
    const Bytes out = (v & ~odd) | (odd & ' ');
    std::memcpy(p + i, &out, sizeof out);
  }
#else
  for (size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(p[i] - 32) >= 95) p[i] = ' ';
#endif
}

}  // namespace qx::text
