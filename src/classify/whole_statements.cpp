#include "classify/whole_statements.h"

#include <cstring>

#include "classify/record_item.h"
#include "output/cell_action.h"
#include "text/byte_moves.h"
#include "text/byte_sweeps.h"
#include "text/text_match.h"

namespace qx::classify {

WholeForm wholeStatementFormOf(std::string_view s) {
  if (s.empty()) return WholeForm::none;
  // GOTO and GOSUB need no blank after them; RETURN and RESUME alone are plain reserved words.
  // The prefixes share no first letter across forms, and accented letters begin none of them.
  switch (s[0] | 32) {
    case 'g':
      return text::beginsLower(s, "goto") || text::beginsLower(s, "gosub")
                 ? WholeForm::parenthesised
                 : WholeForm::none;
    case 'r':
      return text::beginsLower(s, "return ") || text::beginsLower(s, "resume ")
                 ? WholeForm::parenthesised
                 : WholeForm::none;
    case 'c':
      return text::beginsLower(s, "call ") ? WholeForm::asWritten : WholeForm::none;
    case 'l':
      return text::beginsLower(s, "local ") ? WholeForm::asWritten : WholeForm::none;
    case 'e':
      return text::beginsLower(s, "end def") || text::beginsLower(s, "end sub") ||
                     text::beginsLower(s, "end function")
                 ? WholeForm::asWritten
                 : WholeForm::none;
    case 's':
      if (text::beginsLower(s, "static ") || text::beginsLower(s, "shared "))
        return WholeForm::asWritten;
      return text::beginsLower(s, "sub ") ? WholeForm::procedureHeader : WholeForm::none;
    case 'd':
      return text::beginsLower(s, "def fn") ? WholeForm::procedureHeader : WholeForm::none;
    case 'f':
      return text::beginsLower(s, "function ") ? WholeForm::procedureHeader : WholeForm::none;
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
    text::copyBytes(buffer.data() + 1, statement.data(), statement.size());
    buffer[length - 1] = ')';
    item = std::string_view(buffer.data(), length);
  }
  char* record = buffer.data() + length;
  text::upperCaseText(item, record);
  // Only a header or an END statement has rows of its own: the branches, calls and
  // declarations (which begin with "(" or another letter) are one cell, given with their
  // record in one call.
  if (form == WholeForm::procedureHeader || (statement[0] | 32) == 'e') {
    recordCells(item, sink);
    sink.appendRecord({record, length});
  } else {
    sink.wordItem(item, {record, length});
  }
}

}  // namespace qx::classify
