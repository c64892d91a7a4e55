#include "scan/line_markers.h"

#include <array>

#include "classify/record_item.h"
#include "scan/basic_text.h"
#include "scan/text_helpers.h"

namespace qx::scan {

namespace {

struct Replacement {
  std::string_view search;
  std::string_view replacement;
};

constexpr std::array<Replacement, 5> kBranchKeywords = {{
    {" GOTO ", ":GOTO "},
    {" GOSUB ", ":GOSUB "},
    {" CALL ", ":CALL "},
    {" RETURN ", ":RETURN "},
    {" RESUME ", ":RESUME "},
}};

}  // namespace

std::string_view takeLineNumber(std::string_view line, classify::ItemSink& sink) {
  double value = val(line);
  if (value == 0) return line;
  std::string number = strNumber(value);
  std::string marker = "line# (" + number + ")";
  classify::recordItem(marker, sink);
  // Keep the rightmost len - len(n) + 1 characters. A short line with a number written in
  // E notation ("1E5") would ask for a negative count; it keeps nothing.
  size_t cut = number.size() - 1;
  return cut >= line.size() ? std::string_view{} : line.substr(cut);
}

bool recordLabelLine(std::string_view line, classify::ItemSink& sink) {
  if (line.empty() || line.back() != ':' || line.find(' ') != std::string_view::npos) return false;
  std::string marker = "label (" + std::string(line) + ")";
  classify::recordItem(marker, sink);
  return true;
}

void replaceAllIn(std::string& text, std::string_view search, std::string_view replacement) {
  if (text.find(search) == std::string::npos) return;
  text = replaceAll(text, search, replacement);
}

void splitBranchKeywords(std::string& line) {
  for (const auto& r : kBranchKeywords) replaceAllIn(line, r.search, r.replacement);
}

}  // namespace qx::scan
