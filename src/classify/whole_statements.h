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

// How a statement (leading blanks removed, literals masked) is recorded; its first character
// decides for most statements.
WholeForm wholeStatementForm(std::string_view statement);
// Records the statement in its form (not none); `buffer` holds the item while it is recorded.
void recordWholeStatement(std::string_view statement, WholeForm form, ItemSink& sink,
                          std::string& buffer);

}  // namespace qx::classify
