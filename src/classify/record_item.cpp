#include "classify/record_item.h"

#include "classify/reserved_words.h"
#include "output/cell_action.h"
#include "text/basic_text.h"
#include "text/text_helpers.h"
#include "text/text_match.h"

namespace qx::classify {

namespace {

// Both judge the text as upper-cased, without making the upper-case copy.
bool isProcedureHeader(std::string_view text) {
  return text::beginsUpper(text, "DEF FN") || text::beginsUpper(text, "SUB ") ||
         text::beginsUpper(text, "FUNCTION ");
}

bool isProcedureEnd(std::string_view text) {
  if (text.size() != 7 && text.size() != 12) return false;
  return text::equalsUpper(text, "END DEF") || text::equalsUpper(text, "END SUB") ||
         text::equalsUpper(text, "END FUNCTION");
}

}  // namespace

bool isPlainNumber(std::string_view text) {
  // STR$ writes a digit or the point after its sign position, so nothing else can match.
  if (text.empty()) return false;
  char c = text[0];
  if (!(c == '.' || (c >= '0' && c <= '9'))) return false;
  // Digits alone are decided without converting: up to 15 of them, without a leading zero,
  // are written back as they are; 16 or more come back in E notation.
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == text.size()) return text.size() <= 15 && (c != '0' || text.size() == 1);
  std::string written = text::strNumber(text::val(text));
  return written.size() == text.size() + 1 && written[0] == ' ' &&
         std::string_view(written).substr(1) == text;
}

void recordItem(std::string& text, ItemSink& sink) {
  if (!text.empty() && text[0] == '\'') return;
  if (isPlainNumber(text)) return;
  if (text.size() == 1 && text[0] == kMaskChar) return;
  if (text::isBlank(text)) return;
  if (text == "[]" || text == "()") return;

  if (isReservedWord(text)) {
    text.clear();
    return;
  }

  recordCells(text, sink);
  // The text is spent once its cells are out: its record is the text upper-cased.
  text::upperCaseIn(text);
  sink.appendRecord(text);
  text.clear();
}

void recordCells(std::string_view text, ItemSink& sink) {
  if (isProcedureHeader(text)) {
    sink.cellOutput(text, output::kEndRow);
    sink.cellOutput(text, output::kEndRow);
    sink.cellOutput(text, output::kAddCell);
    sink.cellOutput(text, output::kEndRow);
    sink.ruleCell('-');
    sink.cellOutput("", output::kEndRow);
  }
  sink.cellOutput(text, output::kAddCell);
  if (isProcedureEnd(text)) {
    sink.cellOutput(text, output::kEndRow);
    sink.ruleCell('_');
    sink.cellOutput("", output::kEndRow);
    sink.cellOutput(text, output::kEndRow);
  }
}

}  // namespace qx::classify
