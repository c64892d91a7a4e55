#pragma once

#include <string>

#include "classify/item_sink.h"

// Statements recorded whole rather than word by word: branches and returns, calls and
// declarations, procedure ends, and procedure headers. Each recogniser either leaves the
// statement alone or records it and empties it.
namespace qx::classify {

// GOTO, GOSUB, RETURN, RESUME (recorded in parentheses), CALL, STATIC, LOCAL, SHARED, END DEF,
// END SUB, END FUNCTION. The statement has its leading blanks removed and literals masked.
void scanBranchAndDeclaration(std::string& statement, ItemSink& sink);
// DEF FN, SUB and FUNCTION headers.
void scanProcedureDefinition(std::string& statement, ItemSink& sink);

}  // namespace qx::classify
