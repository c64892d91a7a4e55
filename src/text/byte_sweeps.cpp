#include "text/byte_sweeps.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "text/basic_text.h"

namespace qx::text {

namespace {

constexpr size_t npos = std::string_view::npos;

bool blankThenEgcr(const char* p) {
  return p[0] == ' ' && (p[1] == 'E' || p[1] == 'G' || p[1] == 'C' || p[1] == 'R');
}

#if defined(__GNUC__)
using detail::any;
using detail::Bytes;
using detail::load;

// 0xFF in each byte of the block at p that begins a blank and E, G, C or R (p[16] is read too).
Bytes blankThenEgcrBytes(const char* p) {
  const Bytes a = load(p), b = load(p + 1);
  // C and G differ in one bit only: one compare finds both.
  return (Bytes)((a == ' ') & (((b | 4) == 'G') | (b == 'R') | (b == 'E')));
}
#endif

}  // namespace

size_t findBlankThenEgcr(std::string_view text, size_t from) {
  const char* p = text.data();
  const size_t n = text.size();
  size_t i = from;
#if defined(__GNUC__) && defined(__SSE2__)
  auto positions = [&](size_t at) {
    return static_cast<unsigned>(
        _mm_movemask_epi8(reinterpret_cast<__m128i>(blankThenEgcrBytes(p + at))));
  };
  for (; i + 17 <= n; i += 16)
    if (const unsigned found = positions(i))
      return i + static_cast<size_t>(std::countr_zero(found));
  if (i + 1 < n && n >= 17) {
    // The last block ends with the text and overlaps the one before: the places before `i`
    // are already known to hold none.
    const size_t at = n - 17;
    const unsigned found = positions(at) >> (i - at);
    return found ? i + static_cast<size_t>(std::countr_zero(found)) : npos;
  }
#endif
  for (; i + 1 < n; ++i)
    if (blankThenEgcr(p + i)) return i;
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

}  // namespace qx::text
