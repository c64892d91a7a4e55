#include "classify/record_item.h"

#include <algorithm>

#include "classify/reserved_words.h"
#include "output/cell_output.h"
#include "scan/basic_text.h"
#include "scan/text_helpers.h"

namespace qx::classify {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool isProcedureHeader(std::string_view upper) {
  if (upper.empty() || (upper[0] != 'D' && upper[0] != 'S' && upper[0] != 'F')) return false;
  return startsWith(upper, "DEF FN") || startsWith(upper, "SUB ") || startsWith(upper, "FUNCTION ");
}

bool isProcedureEnd(std::string_view upper) {
  if (upper.size() < 7 || upper[0] != 'E') return false;
  return upper == "END DEF" || upper == "END SUB" || upper == "END FUNCTION";
}

std::string rule(char c, ItemSink& sink) {
  return std::string(static_cast<size_t>(std::max(0, sink.layoutWidth())), c);
}

}  // namespace

bool isPlainNumber(std::string_view text) {
  // STR$ writes a digit or the point after its sign position, so nothing else can match.
  if (text.empty()) return false;
  char c = text[0];
  if (!(c == '.' || (c >= '0' && c <= '9'))) return false;
  // Digits alone are decided without converting: up to 15 of them, without a leading zero,
  // are written back as they are; 16 or more come back in E notation.
  size_t digits = text.find_first_not_of("0123456789");
  if (digits == std::string_view::npos) return text.size() <= 15 && (c != '0' || text.size() == 1);
  std::string written = scan::strNumber(scan::val(text));
  return written.size() == text.size() + 1 && written[0] == ' ' &&
         std::string_view(written).substr(1) == text;
}

void recordItem(std::string& text, ItemSink& sink) {
  if (!text.empty() && text[0] == '\'') return;
  if (isPlainNumber(text)) return;
  if (text.size() == 1 && text[0] == kMaskChar) return;
  if (scan::isBlank(text)) return;
  if (text == "[]" || text == "()") return;

  if (isReservedWord(text)) {
    text.clear();
    return;
  }

  const std::string upper = scan::toUpper(text);
  if (isProcedureHeader(upper)) {
    sink.cellOutput(text, output::kEndRow);
    sink.cellOutput(text, output::kEndRow);
    sink.cellOutput(text, output::kAddCell);
    sink.cellOutput(text, output::kEndRow);
    sink.cellOutput(rule('-', sink), output::kAddCell);
    sink.cellOutput("", output::kEndRow);
  }
  sink.cellOutput(text, output::kAddCell);
  if (isProcedureEnd(upper)) {
    sink.cellOutput(text, output::kEndRow);
    sink.cellOutput(rule('_', sink), output::kAddCell);
    sink.cellOutput("", output::kEndRow);
    sink.cellOutput(text, output::kEndRow);
  }
  sink.appendRecord(upper);
  text.clear();
}

}  // namespace qx::classify
