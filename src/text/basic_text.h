#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The BASIC text conventions the whole program shares: code-page-437 case mapping,
// numbers as STR$ writes them and as VAL reads them, and rounding to whole numbers.
namespace qx::text {

char upperChar(char c);
char lowerChar(char c);
std::string toUpper(std::string_view text);
// toUpper where the text stands, without a copy.
void upperCaseIn(std::string& text);

// STR$: a blank (or "-") in the sign position, at most 15 significant digits, no superfluous
// zeros, no 0 before the point, E notation when the decimal exponent is >= 15 or < -4.
std::string strNumber(double value);
// STR$ of a whole number with |value| < kWholeLimit, written to `out` (kWholeNumberSize
// bytes); gives its length.
inline constexpr double kWholeLimit = 1e15;
inline constexpr std::size_t kWholeNumberSize = 20;
std::size_t strWholeNumber(long long value, char* out);
// PRINT of a number: STR$ followed by a blank.
inline std::string printedNumber(double value) { return strNumber(value) + ' '; }

// VAL: optional sign, digits, point, digits, exponent (E e D d); stops at the first character
// that cannot continue the number; no number, or one too large for a double, gives 0.
double val(std::string_view text);

// CINT-style rounding: to the nearest whole number, a half to the even neighbour.
long long roundHalfEven(double value);

}  // namespace qx::text
