#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "classify/item_sink.h"

// Statements recorded whole rather than word by word: branches and returns, calls and
// declarations, procedure ends, and procedure headers.
namespace qx::classify {

enum class WholeForm {
  none,             // left for the word stage
  parenthesised,    // GOTO, GOSUB, RETURN, RESUME: recorded in parentheses
  asWritten,        // CALL, STATIC, LOCAL, SHARED, END DEF, END SUB, END FUNCTION
  procedureHeader,  // DEF FN, SUB, FUNCTION
};

// How a statement (leading blanks removed, literals masked) is recorded. Its first four bytes
// decide for nearly every statement; the whole test runs only for the rest.
inline WholeForm wholeStatementForm(std::string_view statement);
// The whole test.
WholeForm wholeStatementFormOf(std::string_view statement);
// Records the statement in its form (not none); `buffer` holds the item while it is recorded.
void recordWholeStatement(std::string_view statement, WholeForm form, ItemSink& sink,
                          std::string& buffer);

namespace detail {

// Four bytes as one word, in the order a load from memory gives them.
constexpr std::uint32_t fourBytes(std::string_view four) {
  std::uint32_t w = 0;
  for (int i = 0; i < 4; ++i) {
    const int at = std::endian::native == std::endian::little ? i : 3 - i;
    w |= std::uint32_t{static_cast<unsigned char>(four[static_cast<size_t>(i)])} << (8 * at);
  }
  return w;
}

}  // namespace detail

inline WholeForm wholeStatementForm(std::string_view s) {
  if (s.size() < 4) return WholeForm::none;  // "GOTO" and "SUB " are the shortest
  // The first four bytes of a prefix, either case: OR 32 lower-cases a letter and leaves a
  // blank a blank (what else it turns into one of them, the whole test turns away).
  std::uint32_t w;
  std::memcpy(&w, s.data(), 4);
  // A letter ORed with 32 is that letter only from itself or its capital: for the branches and
  // calls, the most common, the four bytes have decided their prefix, and the bytes after it
  // are tested as they stand.
  auto lowerIs = [&s](size_t i, char c) { return (s[i] | 32) == c; };
  switch (w | 0x20202020u) {
    case detail::fourBytes("goto"):
      return WholeForm::parenthesised;
    case detail::fourBytes("gosu"):
      return s.size() >= 5 && lowerIs(4, 'b') ? WholeForm::parenthesised : WholeForm::none;
    case detail::fourBytes("retu"):
      return s.size() >= 7 && lowerIs(4, 'r') && lowerIs(5, 'n') && s[6] == ' '
                 ? WholeForm::parenthesised
                 : WholeForm::none;
    case detail::fourBytes("resu"):
      return s.size() >= 7 && lowerIs(4, 'm') && lowerIs(5, 'e') && s[6] == ' '
                 ? WholeForm::parenthesised
                 : WholeForm::none;
    case detail::fourBytes("call"):
      return s.size() >= 5 && s[4] == ' ' ? WholeForm::asWritten : WholeForm::none;
    case detail::fourBytes("loca"):
    case detail::fourBytes("end "):
    case detail::fourBytes("stat"):
    case detail::fourBytes("shar"):
    case detail::fourBytes("sub "):
    case detail::fourBytes("def "):
    case detail::fourBytes("func"):
      return wholeStatementFormOf(s);
    default:
      return WholeForm::none;
  }
}

}  // namespace qx::classify
