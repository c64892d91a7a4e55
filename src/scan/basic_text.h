#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The BASIC text conventions the whole program shares: code-page-437 case mapping,
// numbers as STR$ writes them and as VAL reads them, and rounding to whole numbers.
namespace qx::scan {

char upperChar(char c);
char lowerChar(char c);
std::string toUpper(std::string_view text);
std::string toLower(std::string_view text);
// toUpper where the text stands, without a copy.
void upperCaseIn(std::string& text);
// toUpper of `length` bytes from `from` into `to`, a whole 8-byte word at a time: both are
// read or written up to 7 bytes past the length (what is written there is of no use).
// Inline: it runs for every word scanned.
inline void upperCaseWords(const char* from, std::size_t length, char* to);

// STR$: a blank (or "-") in the sign position, at most 15 significant digits, no superfluous
// zeros, no 0 before the point, E notation when the decimal exponent is >= 15 or < -4.
std::string strNumber(double value);
// PRINT of a number: STR$ followed by a blank.
inline std::string printedNumber(double value) {
  return strNumber(value) + ' ';
}

// VAL: optional sign, digits, point, digits, exponent (E e D d); stops at the first character
// that cannot continue the number; no number, or one too large for a double, gives 0.
double val(std::string_view text);

// CINT-style rounding: to the nearest whole number, a half to the even neighbour.
long long roundHalfEven(double value);

namespace detail {
// Eight bytes below 128 upper-cased at once: a byte's top bit after adding tells whether it
// is at least "a", and at most "z"; the letters lose their 32.
inline std::uint64_t upperWord(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  const std::uint64_t atLeastA = w + kOnes * (128 - 'a');
  const std::uint64_t aboveZ = w + kOnes * (127 - 'z');
  const std::uint64_t letters = atLeastA & ~aboveZ & (kOnes * 128);
  return w ^ (letters >> 2);
}
}  // namespace detail

inline void upperCaseWords(const char* from, std::size_t length, char* to) {
  for (std::size_t i = 0; i < length; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, from + i, 8);
    // Only the bytes within the length decide: a code from 128 up after them may be anything.
    const std::uint64_t within = length - i >= 8 ? ~0ull : (1ull << (8 * (length - i))) - 1;
    if ((w & within & 0x8080808080808080ull) == 0) {
      w = detail::upperWord(w);
      std::memcpy(to + i, &w, 8);
    } else {
      for (std::size_t k = i; k < i + 8; ++k) to[k] = upperChar(from[k]);
    }
  }
}

}  // namespace qx::scan
