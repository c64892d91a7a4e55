#pragma once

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

// How a statement (leading blanks removed, literals masked) is recorded. Inline: its first two
// letters decide for nearly every statement, the whole test runs only for the rest.
inline WholeForm wholeStatementForm(std::string_view statement);
// The whole test.
WholeForm wholeStatementFormOf(std::string_view statement);
// Records the statement in its form (not none); `buffer` holds the item while it is recorded.
void recordWholeStatement(std::string_view statement, WholeForm form, ItemSink& sink,
                          std::string& buffer);

inline WholeForm wholeStatementForm(std::string_view s) {
  if (s.size() < 4) return WholeForm::none;  // "GOTO" and "SUB " are the shortest
  // The first two letters of a prefix, either case: go re ca lo en st sh su de fu.
  const char first = static_cast<char>(s[0] | 32), second = static_cast<char>(s[1] | 32);
  bool maybe = false;
  switch (first) {
    case 'g':
      maybe = second == 'o';
      break;
    case 'r':
      maybe = second == 'e';
      break;
    case 'c':
      maybe = second == 'a';
      break;
    case 'l':
      maybe = second == 'o';
      break;
    case 'e':
      maybe = second == 'n';
      break;
    case 's':
      maybe = second == 't' || second == 'h' || second == 'u';
      break;
    case 'd':
      maybe = second == 'e';
      break;
    case 'f':
      maybe = second == 'u';
      break;
    default:
      break;
  }
  return maybe ? wholeStatementFormOf(s) : WholeForm::none;
}

}  // namespace qx::classify
