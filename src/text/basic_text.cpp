/*
 * Maps letter case and turns numbers into text and back by BASIC's rules. Upper-casing takes eight
 * bytes at a time while they are plain ASCII and leaves accented letters to a second pass through
 * the tables. strNumber sends whole numbers below the limit to strWholeNumber and has snprintf
 * round the others to 15 digits, then places the point or exponent itself. val works the other
 * way, copying only the characters BASIC accepts before strtod sees them. Infinities and NaN come
 * out as zero.
 */
#include "text/basic_text.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qx::text {

namespace {
// Eight bytes below 128 upper-cased at once: a byte's top bit after adding tells whether it
// is at least "a", and at most "z"; the letters lose their 32.
std::uint64_t upperWord(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  // Adding 31 takes "a" (97) to 128, and adding 5 below takes "{" (123) to 128, so the top bits
  // mark the two limits. The largest sum is 127 + 31 = 158, so nothing carries into the next byte.
  const std::uint64_t atLeastA = w + kOnes * (128 - 'a');
  const std::uint64_t aboveZ = w + kOnes * (127 - 'z');
  const std::uint64_t letters = atLeastA & ~aboveZ & (kOnes * 128);
  // The mark 128 shifted right by two is 32, the bit that separates "a" (97) from "A" (65).
  return w ^ (letters >> 2);
}

// The tables pair up by index: 132 becomes 142, 129 becomes 154. Both case functions loop over
// exactly seven entries, so a new pair needs their limits changed too.
constexpr unsigned char kLowerAccents[] = {132, 148, 129, 130, 164, 134, 135};
constexpr unsigned char kUpperAccents[] = {142, 153, 154, 144, 165, 143, 128};
}  // namespace

char upperChar(char c) {
  // Where char is signed, codes from 128 up would be negative and miss the comparisons.
  auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  if (u >= 128) {
    for (int i = 0; i < 7; ++i)
      if (u == kLowerAccents[i]) return static_cast<char>(kUpperAccents[i]);
  }
  return c;
}

char lowerChar(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  if (u >= 128) {
    for (int i = 0; i < 7; ++i)
      if (u == kUpperAccents[i]) return static_cast<char>(kLowerAccents[i]);
  }
  return c;
}

void upperCaseIn(std::string& text) {
  char* p = text.data();
  const std::size_t n = text.size();
  // Gathers the bytes of the whole text as they were read; its top bits tell at the end whether
  // any was 128 or above.
  std::uint64_t high = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    high |= w;
    if ((w & 0x8080808080808080ull) == 0) w = upperWord(w);
    std::memcpy(p + i, &w, 8);
  }
  if (i < n) {
    // The zero bytes that fill up the word are below "a" and stay zero, and only the n - i real
    // bytes go back.
    std::uint64_t w = 0;
    std::memcpy(&w, p + i, n - i);
    high |= w;
    if ((w & 0x8080808080808080ull) == 0) w = upperWord(w);
    std::memcpy(p + i, &w, n - i);
  }
  // The second pass may meet words already done: upperChar leaves capitals, plain or accented, as
  // they are.
  if ((high & 0x8080808080808080ull) == 0) return;
  // A word with an accented letter was left whole: it goes byte by byte.
  for (char& c : text) c = upperChar(c);
}

std::string toUpper(std::string_view text) {
  std::string out(text);
  upperCaseIn(out);
  return out;
}

// Writes no terminating zero; the caller must use the length returned.
std::size_t strWholeNumber(long long value, char* out) {
  // A whole number below 1E+15 has at most 15 digits, all of them exact: its STR$ is its sign
  // and its digits, which needs no formatting call (the progress rows write one per line).
  char buf[20];
  char* const end = buf + sizeof buf;
  char* p = end;
  auto n = static_cast<unsigned long long>(value < 0 ? -value : value);
  // Digits come lowest first, so the buffer fills from its end; -305 is stored as 5, 0, 3, "-" and
  // has length 4. Testing after the first digit gives 0 its one digit.
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  *--p = value < 0 ? '-' : ' ';
  const auto length = static_cast<std::size_t>(end - p);
  std::memcpy(out, p, length);
  return length;
}

std::string strNumber(double value) {
  if (value == 0 || !std::isfinite(value)) return " 0";
  // The range test comes first because the conversion to long long is only defined for values that
  // fit.
  if (value > -kWholeLimit && value < kWholeLimit && value == std::trunc(value)) {
    char buf[kWholeNumberSize];
    return std::string(buf, strWholeNumber(static_cast<long long>(value), buf));
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  // buf: d.dddddddddddddde[+-]XX
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  // The exponent is that of the rounded digits: 999999999999999.9 rounds up to
  // 1.00000000000000e+15 and so takes the E form below.
  int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out(1, value < 0 ? '-' : ' ');
  if (exponent >= 15 || exponent < -4) {
    out += digits[0];
    if (digits.size() > 1) out += '.' + digits.substr(1);
    char ebuf[16];
    std::snprintf(ebuf, sizeof ebuf, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += ebuf;
  } else if (exponent >= 0) {
    auto intLen = static_cast<size_t>(exponent) + 1;
    // A fraction can vanish in rounding: 99999999999999.99 leaves the single digit 1 with exponent
    // 14, and 14 zeros are added.
    if (digits.size() <= intLen) {
      out += digits + std::string(intLen - digits.size(), '0');
    } else {
      // 12345.5 has digits 123455 and exponent 4, so the point goes after five digits.
      out += digits.substr(0, intLen) + '.' + digits.substr(intLen);
    }
  } else {
    // 0.0001 has exponent -4: three zeros, then the digit 1.
    out += '.' + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }
  return out;
}

double val(std::string_view text) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  // Built up character by character because strtod on the raw text would also take forms such as
  // hexadecimal or "inf".
  std::string number;
  if (i < n && (text[i] == '+' || text[i] == '-')) number += text[i++];
  // Counts digits on both sides of the point, so ".5" and "5." are numbers but "-" and "." are
  // not.
  size_t mantissaDigits = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') number += text[i++], ++mantissaDigits;
  if (i < n && text[i] == '.') {
    number += text[i++];
    while (i < n && text[i] >= '0' && text[i] <= '9') number += text[i++], ++mantissaDigits;
  }
  if (mantissaDigits == 0) return 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    // A D exponent is handed on as "e", since strtod does not know D.
    std::string exponent = "e";
    if (j < n && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    size_t expDigits = 0;
    while (j < n && text[j] >= '0' && text[j] <= '9') exponent += text[j++], ++expDigits;
    // Without digits the exponent is dropped and the mantissa stands: "1E" reads as 1.
    if (expDigits > 0) number += exponent;
  }
  double v = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(v)) return 0;
  return v;
}

long long roundHalfEven(double value) {
  // Most values are whole already: no rounding call.
  if (value > -1e15 && value < 1e15) {
    const auto whole = static_cast<long long>(value);
    if (static_cast<double>(whole) == value) return whole;
  }
  if (!std::isfinite(value)) return 0;
  // nearbyint follows the current rounding mode, which is half to even by default. The value must
  // fit a long long.
  return static_cast<long long>(std::nearbyint(value));
}

}  // namespace qx::text
