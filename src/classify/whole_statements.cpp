#include "classify/whole_statements.h"

#include <cstring>

#include "classify/record_item.h"
#include "classify/text_match.h"
#include "scan/byte_sweeps.h"

namespace qx::classify {

WholeForm wholeStatementFormOf(std::string_view s) {
  if (s.empty()) return WholeForm::none;
  // GOTO and GOSUB need no blank after them; RETURN and RESUME alone are plain reserved words.
  // The prefixes share no first letter across forms, and accented letters begin none of them.
  switch (s[0] | 32) {
    case 'g':
      return beginsLower(s, "goto") || beginsLower(s, "gosub") ? WholeForm::parenthesised
                                                               : WholeForm::none;
    case 'r':
      return beginsLower(s, "return ") || beginsLower(s, "resume ") ? WholeForm::parenthesised
                                                                    : WholeForm::none;
    case 'c':
      return beginsLower(s, "call ") ? WholeForm::asWritten : WholeForm::none;
    case 'l':
      return beginsLower(s, "local ") ? WholeForm::asWritten : WholeForm::none;
    case 'e':
      return beginsLower(s, "end def") || beginsLower(s, "end sub") ||
                     beginsLower(s, "end function")
                 ? WholeForm::asWritten
                 : WholeForm::none;
    case 's':
      if (beginsLower(s, "static ") || beginsLower(s, "shared ")) return WholeForm::asWritten;
      return beginsLower(s, "sub ") ? WholeForm::procedureHeader : WholeForm::none;
    case 'd':
      return beginsLower(s, "def fn") ? WholeForm::procedureHeader : WholeForm::none;
    case 'f':
      return beginsLower(s, "function ") ? WholeForm::procedureHeader : WholeForm::none;
    default:
      return WholeForm::none;
  }
}

void recordWholeStatement(std::string_view statement, WholeForm form, ItemSink& sink,
                          std::string& buffer) {
  // Each form begins with a letter or "(" and holds a blank or the parentheses, so none is
  // what recordItem turns away (a number, a comment, the mask, "()" or a reserved word): it
  // goes straight to the cells, and the record is upper-cased into the buffer after the item.
  const size_t length = statement.size() + (form == WholeForm::parenthesised ? 2 : 0);
  if (buffer.size() < 2 * length + 16) buffer.resize(2 * length + 16);
  std::string_view item = statement;
  if (form == WholeForm::parenthesised) {
    buffer[0] = '(';
    std::memcpy(buffer.data() + 1, statement.data(), statement.size());
    buffer[length - 1] = ')';
    item = std::string_view(buffer.data(), length);
  }
  recordCells(item, sink);
  char* record = buffer.data() + length;
  scan::upperCaseText(item, record);
  sink.appendRecord({record, length});
}

}  // namespace qx::classify
