#include "scan/byte_sweeps.h"

#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "scan/basic_text.h"

namespace qx::scan {

namespace {

constexpr size_t npos = std::string_view::npos;

bool isControlOrHigh(unsigned char u) {
  return static_cast<unsigned char>(u - 32) >= 95;
}

bool blankThenGcr(const char* p) {
  return p[0] == ' ' && (p[1] == 'G' || p[1] == 'C' || p[1] == 'R');
}

#if defined(__GNUC__)
// GCC and Clang vectors: plain SSE2 (or NEON) compares, no intrinsics.
using Bytes = unsigned char __attribute__((vector_size(16)));

Bytes load(const char* p) {
  Bytes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Whether any byte has its top bit set (every byte of a compare's result is 0 or 0xFF).
bool any(Bytes v) {
#if defined(__SSE2__)
  return _mm_movemask_epi8(reinterpret_cast<__m128i>(v)) != 0;
#else
  std::uint64_t halves[2];
  std::memcpy(halves, &v, sizeof halves);
  return ((halves[0] | halves[1]) & 0x8080808080808080ull) != 0;
#endif
}

// 0xFF in each byte of the block at p that begins a blank and G, C or R (p[16] is read too).
Bytes blankThenGcrBytes(const char* p) {
  const Bytes a = load(p), b = load(p + 1);
  // C and G differ in one bit only: one compare finds both.
  return (Bytes)((a == ' ') & (((b | 4) == 'G') | (b == 'R')));
}
#endif

void noteByte(LineBytes& found, unsigned char c) {
  found.controlOrHigh |= isControlOrHigh(c);
  found.quote |= c == '"';
  found.apostrophe |= c == '\'';
  found.colon |= c == ':';
}

}  // namespace

LineBytes lineBytes(std::string_view text) {
  LineBytes found;
  const char* p = text.data();
  const size_t n = text.size();
  if (n == 0) return found;
  noteByte(found, static_cast<unsigned char>(p[0]));
#if defined(__GNUC__)
  // Each block tests the sixteen bytes from p + i + 1 on, with the byte before each for the
  // blank test; the last block only as far as the text goes (the padding is read, not used).
  Bytes odd{}, quote{}, apostrophe{}, colon{}, gcr{}, include{};
  auto block = [&](size_t i, Bytes inText) {
    const Bytes a = load(p + i), b = load(p + i + 1);
    odd |= (Bytes)((b - 32) > 94) & inText;
    quote |= (Bytes)(b == '"') & inText;
    apostrophe |= (Bytes)(b == '\'') & inText;
    colon |= (Bytes)(b == ':') & inText;
    gcr |= (Bytes)((a == ' ') & (((b | 4) == 'G') | (b == 'R'))) & inText;
    include |= (Bytes)((a == '$') & ((b | 32) == 'i')) & inText;
  };
  size_t i = 0;
  for (; i + 17 <= n; i += 16) block(i, ~Bytes{});
  if (i + 1 < n) {
    const Bytes lanes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    block(i, (Bytes)(lanes < static_cast<unsigned char>(n - 1 - i)));
  }
  found.controlOrHigh |= any(odd);
  found.quote |= any(quote);
  found.apostrophe |= any(apostrophe);
  found.colon |= any(colon);
  found.blankThenGcr = any(gcr);
  found.dollarThenI = any(include);
#else
  for (size_t i = 1; i < n; ++i) {
    noteByte(found, static_cast<unsigned char>(p[i]));
    found.blankThenGcr |= blankThenGcr(p + i - 1);
    found.dollarThenI |= p[i - 1] == '$' && (p[i] | 32) == 'i';
  }
#endif
  return found;
}

size_t findBlankThenGcr(std::string_view text, size_t from) {
  const char* p = text.data();
  const size_t n = text.size();
  size_t i = from;
#if defined(__GNUC__)
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 17 <= n; i += 16) {
      const Bytes found = blankThenGcrBytes(p + i);
      std::uint64_t halves[2];
      std::memcpy(halves, &found, sizeof halves);
      if (halves[0]) return i + static_cast<size_t>(std::countr_zero(halves[0])) / 8;
      if (halves[1]) return i + 8 + static_cast<size_t>(std::countr_zero(halves[1])) / 8;
    }
  }
#endif
  for (; i + 1 < n; ++i)
    if (blankThenGcr(p + i)) return i;
  return npos;
}

namespace {

[[gnu::noinline]] void upperCaseByTable(std::string_view text, char* to) {
  for (size_t k = 0; k < text.size(); ++k) to[k] = upperChar(text[k]);
}

}  // namespace

void upperCaseText(std::string_view text, char* to) {
  const char* p = text.data();
  const size_t n = text.size();
#if defined(__GNUC__)
  // The code page's lower-case letters all lie in 129-164; the scan blanks every code from 128
  // up but the literal's mask (196), so the table is next to never asked.
  auto block = [&](size_t i) {
    const Bytes v = load(p + i);
    const Bytes out = v ^ ((Bytes)((Bytes)(v - 'a') < 26) & 32);
    std::memcpy(to + i, &out, sizeof out);
    return (Bytes)((Bytes)(v - 129) < 36);
  };
  // The last block's bytes past the text may ask for the table too: it gives the same bytes.
  Bytes accents{};
  for (size_t i = 0; i < n; i += 16) accents |= block(i);
  if (any(accents)) upperCaseByTable(text, to);
#else
  upperCaseByTable(text, to);
#endif
}

}  // namespace qx::scan
