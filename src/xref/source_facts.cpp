#include "xref/source_facts.h"

#include <algorithm>

#include "text/basic_text.h"

namespace qx::xref {

namespace {

bool isNameByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         u >= 128;
}
bool isSuffix(char c) { return c == '%' || c == '&' || c == '!' || c == '#' || c == '$' || c == '@'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Token {
  std::string_view text;
  size_t at;
};

// The words of a statement whose literals are blanked: names with their suffix, numbers, and
// every other byte but a blank on its own.
std::vector<Token> tokens(std::string_view s, size_t base) {
  std::vector<Token> out;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    size_t j = i;
    if (c == '%' && i + 1 < s.size() && isNameByte(s[i + 1])) ++j;  // a named constant
    if (isNameByte(s[j])) {
      while (j < s.size() && isNameByte(s[j])) ++j;
      if (j < s.size() && isSuffix(s[j])) ++j;
    } else {
      ++j;
    }
    out.push_back({s.substr(i, j - i), base + i});
    i = j;
  }
  return out;
}

bool allDigits(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), isDigit);
}

bool isTypeStatement(std::string_view word) {
  static constexpr std::string_view kinds[] = {"DEFINT", "DEFLNG", "DEFSNG", "DEFDBL", "DEFSTR",
                                               "DEFEXT", "DEFFIX", "DEFCUR", "DEFBCD", "DEFFLX",
                                               "DEFQUD"};
  return std::find(std::begin(kinds), std::end(kinds), word) != std::end(kinds);
}

// The text with its literals blanked (quotes kept) and its apostrophe comment cut.
std::string maskedCode(std::string_view text) {
  std::string out(text);
  bool inLiteral = false;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '"') {
      inLiteral = !inLiteral;
    } else if (inLiteral) {
      out[i] = ' ';
    } else if (out[i] == '\'') {
      out.resize(i);
      break;
    }
  }
  return out;
}

}  // namespace

void SourceFactsScanner::physicalLine(std::string_view line, std::uint32_t number) {
  size_t lead = 0;
  while (lead < line.size() && (line[lead] == ' ' || line[lead] == '\t')) ++lead;
  std::string_view rest = line.substr(lead);
  if (rest.empty()) return;
  // The line number stays with the text: it only matters on the first line of a logical one.
  size_t digits = 0;
  while (digits < rest.size() && isDigit(rest[digits])) ++digits;
  std::string_view afterNumber = rest.substr(digits);
  while (!afterNumber.empty() && afterNumber.front() == ' ') afterNumber.remove_prefix(1);
  if (afterNumber.empty() || afterNumber.front() == '\'') {
    if (pending_.empty() && digits == 0) return;
  }
  const std::string upper = text::toUpper(rest);
  const bool continues = !rest.empty() && rest.back() == '_';
  if (!continues && pending_.empty()) {
    parts_.assign(1, {0, number});
    partTexts_.clear();
    return logicalLine(upper, number);
  }
  parts_.emplace_back(pending_.size(), number);
  partTexts_.push_back(upper);
  if (continues) {
    pending_ += upper.substr(0, upper.size() - 1);
    pending_ += "  ";
    return;
  }
  pending_ += upper;
  out_.continued.push_back({parts_.front().second, number, std::move(partTexts_)});
  partTexts_.clear();
  logicalLine(pending_, number);
  pending_.clear();
  parts_.clear();
}

std::uint32_t SourceFactsScanner::lineAt(size_t offset) const {
  auto it = std::upper_bound(parts_.begin(), parts_.end(), offset,
                             [](size_t o, const std::pair<size_t, std::uint32_t>& p) {
                               return o < p.first;
                             });
  return it == parts_.begin() ? parts_.front().second : std::prev(it)->second;
}

void SourceFactsScanner::logicalLine(std::string_view text, std::uint32_t last) {
  const std::string code = maskedCode(text);
  // A leading line number, then perhaps a label with a statement after it.
  size_t start = 0;
  while (start < code.size() && (isDigit(code[start]) || code[start] == ' ')) ++start;
  bool first = true;
  size_t from = start;
  for (;;) {
    size_t colon = from;
    bool inLiteral = false;
    for (; colon < code.size(); ++colon) {
      if (code[colon] == '"') inLiteral = !inLiteral;
      if (code[colon] == ':' && !inLiteral) break;
    }
    const std::string_view statement = std::string_view(code).substr(from, colon - from);
    const std::vector<Token> t = tokens(statement, from);
    if (first && t.size() == 1 && colon < code.size() && isNameByte(t[0].text[0]) &&
        !isDigit(t[0].text[0]) && code.find_first_not_of(' ', colon + 1) != std::string::npos &&
        code[colon - 1] != ' ') {
      out_.facts.push_back({FactKind::labelDef, lineAt(t[0].at), last, std::string(t[0].text)});
    }
    first = false;
    if (!t.empty()) {
      if (t[0].text.front() == '%' && t.size() > 1 && t[1].text == "=")
        out_.facts.push_back({FactKind::constantDef, lineAt(t[0].at), last, std::string(t[0].text)});
      if (isTypeStatement(t[0].text)) {
        for (size_t i = 1; i < t.size(); ++i)
          if (t[i].text.size() == 1 && isNameByte(t[i].text[0]))
            out_.facts.push_back({FactKind::typeLetter, lineAt(t[i].at), last, std::string(t[i].text)});
      }
      for (size_t i = 0; i + 1 < t.size(); ++i) {
        const std::string_view w = t[i].text, next = t[i + 1].text;
        const Token& target = t[i + 1];
        if ((w == "THEN" || w == "ELSE") && allDigits(next))
          out_.facts.push_back({FactKind::thenBranch, lineAt(t[i].at), last, std::string(next)});
        else if (w == "RESTORE" && (allDigits(next) || isNameByte(next[0])))
          out_.facts.push_back({FactKind::restoreBranch, lineAt(t[i].at), last, std::string(target.text)});
        else if (w == "RUN" && allDigits(next))
          out_.facts.push_back({FactKind::runBranch, lineAt(t[i].at), last, std::string(next)});
      }
    }
    if (colon >= code.size()) break;
    from = colon + 1;
  }
}

FileFacts SourceFactsScanner::take() {
  pending_.clear();
  parts_.clear();
  partTexts_.clear();
  return std::move(out_);
}

}  // namespace qx::xref
