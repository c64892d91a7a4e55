#include "scan/logical_line.h"

#include <cstring>

#include "classify/metastatement.h"
#include "classify/record_item.h"
#include "classify/text_match.h"
#include "classify/whole_statements.h"
#include "scan/line_markers.h"
#include "scan/text_helpers.h"

namespace qx::scan {

namespace {

constexpr size_t npos = std::string::npos;

// The separators are blanked: # * + , - . / : ; < = > ? @ [ \ ] ^ _ ` { | } ~ (codes 35,
// 42-47, 58-64, 91-96, 123-126): 35, and 42-126 but for digits and letters. Byte arithmetic
// rather than a table or a set of ranges (which becomes a 64-bit bit test), so the sweeps
// vectorise.
constexpr bool isSeparator(unsigned char u) {
  const bool printable = static_cast<unsigned char>(u - 42) < 85;
  const bool digit = static_cast<unsigned char>(u - 48) < 10;
  const bool letter = static_cast<unsigned char>((u | 32) - 97) < 26;
  return (u == 35) | (printable & !digit & !letter);
}

constexpr bool separatorsAsListed() {
  for (int c = 0; c < 256; ++c) {
    const bool listed = c == 35 || (c >= 42 && c <= 47) || (c >= 58 && c <= 64) ||
                        (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
    const bool tested = isSeparator(static_cast<unsigned char>(c));
    if (listed != tested) return false;
  }
  return true;
}
static_assert(separatorsAsListed());

bool isControlOrHigh(unsigned char u) {
  return static_cast<unsigned char>(u - 32) >= 95;  // below 32 or 127 and up
}

// The next occurrence of a character at or after a position that only grows, found once:
// the scans of a line stay linear however many quotes, colons or apostrophes it holds.
class NextOf {
 public:
  NextOf(std::string_view text, char c) : text_(text), c_(c) {}
  size_t at(size_t from) {
    if (!known_ || (found_ != npos && found_ < from)) {
      found_ = text_.find(c_, from);
      known_ = true;
    }
    return found_;
  }

 private:
  std::string_view text_;
  char c_;
  size_t found_ = npos;
  bool known_ = false;
};

void trimLeftIn(std::string& text, Progress& progress) {
  progress.workingRow(kWorkingTrimLeft);
  size_t i = text.find_first_not_of(' ');
  text.erase(0, i == npos ? text.size() : i);
}

void tabsToBlanks(std::string_view line, std::string& out) {
  if (line.find('\t') == std::string_view::npos) {
    out.assign(line);
    return;
  }
  out.clear();
  for (char c : line) {
    if (c == '\t')
      out += "  ";
    else
      out += c;
  }
}

// Splits at colons outside literals; false when a metastatement ended the line.
bool processStatements(LineScan& scan, std::string_view line) {
  NextOf quote(line, '"'), colon(line, ':');
  const size_t last = line.size() - 1;
  size_t restStart = 0, from = 0;
  for (;;) {
    size_t c = colon.at(from);
    if (c == npos) break;
    size_t q = quote.at(from);
    if (q != npos && q < c) {
      size_t close = line.find('"', q + 1);
      if (close == npos || close >= last) break;
      from = close + 1;
      continue;
    }
    if (c >= last) break;  // a colon at the very end stays with its statement
    scan.statement.assign(line.substr(restStart, c - restStart));
    restStart = from = c + 1;
    if (processStatement(scan, scan.statement) == StatementOutcome::abandonLine) return false;
  }
  scan.statement.assign(line.substr(restStart));
  return processStatement(scan, scan.statement) == StatementOutcome::done;
}

}  // namespace

size_t commentCut(std::string_view line) {
  NextOf quote(line, '"'), apostrophe(line, '\'');
  size_t from = 0;
  for (;;) {
    size_t a = apostrophe.at(from);
    if (a == npos) return line.size();
    size_t q = quote.at(from);
    if (q != npos && q < a) {
      size_t close = line.find('"', q + 1);
      if (close == npos || close + 1 >= line.size()) return line.size();
      from = close + 1;
      continue;
    }
    return a;
  }
}

std::string maskStrings(std::string_view text, Progress& progress) {
  std::string out;
  size_t pos = 0;
  for (;;) {
    size_t open = text.find('"', pos);
    if (open == npos) {
      out.append(text.substr(pos));
      return out;
    }
    out.append(text.substr(pos, open - pos));
    size_t close = text.find('"', open + 1);
    if (close == npos || close + 1 == text.size()) {
      progress.workingRow(kWorkingTrimBoth);
      return std::string(trimBoth(out));
    }
    out += ' ';
    out += classify::kMaskChar;
    out += ' ';
    pos = close + 1;
  }
}

void controlCharsToBlanks(std::string& text, long lineCount, Progress& progress) {
  progress.lineProgress(lineCount);
  // Without branches, and the flag an OR of bytes (a bool does not vectorise).
  unsigned char blanked = 0;
  auto* p = reinterpret_cast<unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char odd = isControlOrHigh(p[i]);
    blanked |= odd;
    p[i] = odd ? ' ' : p[i];
  }
  if (blanked) progress.workingRow(kWorkingBlanked);
}

void normalisePunctuation(std::string& text, long lineCount, Progress& progress) {
  progress.lineProgress(lineCount);
  // ")" is blanked and "[" read as "(" first, so the rules for "(" ("(" -> " () ", then
  // " ()" -> "()", then "()()" -> "()") come down to "(" -> "() ": each inserted ")" is
  // followed by its own blank. The separators become blanks; "(" and ")" are none.
  // One sweep without branches (it vectorises) blanks and counts; the openings, if any, are
  // widened after it, the text between them moved once.
  std::size_t opens = 0;
  unsigned char separators = 0;  // other than "[", which is read as "(" first
  const std::size_t n = text.size();
  auto* p = reinterpret_cast<unsigned char*>(text.data());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char u = p[i];
    const bool open = (u == '(') | (u == '[');
    const bool separator = isSeparator(u) & !open;
    opens += open;
    separators |= static_cast<unsigned char>(separator);
    p[i] = separator | (u == ')') ? ' ' : u;
  }
  if (opens != 0) {
    text.resize(n + 2 * opens);
    p = reinterpret_cast<unsigned char*>(text.data());
    // From the end: each piece after an opening moves right by two per opening before it.
    std::size_t from = n, to = text.size();
    for (; opens > 0; --opens) {
      std::size_t at = from;
      while (p[at - 1] != '(' && p[at - 1] != '[') --at;
      const std::size_t piece = from - at;
      to -= piece;
      std::memmove(p + to, p + at, piece);
      p[--to] = ' ';
      p[--to] = ')';
      p[--to] = '(';
      from = at - 1;
    }
  }
  if (separators) progress.workingRow(kWorkingBlanked);
}

StatementOutcome processStatement(LineScan& scan, std::string& statement) {
  Progress& progress = scan.progress;
  trimLeftIn(statement, progress);
  while (!statement.empty() && statement.back() == ':') {
    statement.pop_back();
    trimLeftIn(statement, progress);
  }
  if (isBlank(statement)) return StatementOutcome::done;
  if (classify::beginsUpper(statement, "REM ")) return StatementOutcome::done;

  if (classify::scanMetastatement(statement, scan.items) == classify::MetaOutcome::abandonLine)
    return StatementOutcome::abandonLine;
  // Without a quote there is nothing to mask.
  if (statement.find('"') != std::string::npos) statement = maskStrings(statement, progress);
  trimLeftIn(statement, progress);
  if (statement.empty()) return StatementOutcome::done;

  classify::scanBranchAndDeclaration(statement, scan.items);
  if (statement.empty()) return StatementOutcome::done;
  classify::scanProcedureDefinition(statement, scan.items);
  trimLeftIn(statement, progress);
  if (statement.empty()) return StatementOutcome::done;

  normalisePunctuation(statement, scan.state.physicalLineCount, progress);
  std::string_view rest = statement;
  std::string& word = scan.word;
  for (;;) {
    // Words are short: a plain loop finds the blank sooner than a library search would.
    size_t blank = 0;
    while (blank < rest.size() && rest[blank] != ' ') ++blank;
    const bool more = blank + 1 < rest.size();
    const std::string_view trimmed = trimBoth(more ? rest.substr(0, blank) : rest);
    // A piece that trims to nothing records nothing, and the label it would show is shown
    // again by the next piece before anything else happens; the last piece always shows it.
    if (more && trimmed.empty()) {
      rest.remove_prefix(blank + 1);
      continue;
    }
    progress.workingRow(kWorkingTrimBoth);
    if (!trimmed.empty()) {
      word.assign(trimmed);
      classify::recordItem(word, scan.items);
    }
    if (!more) break;
    rest.remove_prefix(blank + 1);
  }
  return StatementOutcome::done;
}

LineOutcome processLogicalLine(LineScan& scan, std::string_view physicalLine) {
  ScanState& state = scan.state;
  Progress& progress = scan.progress;
  if (isBlank(physicalLine)) return LineOutcome::dropped;
  std::string& line = scan.line;
  tabsToBlanks(physicalLine, line);
  trimLeftIn(line, progress);
  if (line.empty()) return LineOutcome::dropped;

  std::string_view numbered = takeLineNumber(line, scan.items);
  if (numbered.size() != line.size()) line.erase(0, line.size() - numbered.size());
  state.includeLineCopy = line;
  trimLeftIn(line, progress);
  if (line.empty() || line[0] == '\'' || classify::beginsUpper(line, "REM "))
    return LineOutcome::dropped;

  if (!state.pendingContinuation.empty()) {
    state.pendingContinuation += line;
    line.swap(state.pendingContinuation);
    state.pendingContinuation.clear();
  }
  if (line.back() == '_') {
    line += "  ";
    state.pendingContinuation = std::move(line);
    return LineOutcome::continued;
  }

  controlCharsToBlanks(line, state.physicalLineCount, progress);
  if (isBlank(line)) return LineOutcome::dropped;
  line.resize(commentCut(line));
  progress.workingRow(kWorkingTrimBoth);
  std::string_view trimmed = trimBoth(line);
  if (trimmed.empty()) return LineOutcome::dropped;
  if (recordLabelLine(trimmed, scan.items)) return LineOutcome::label;

  size_t start = trimmed.data() - line.data();
  line.resize(start + trimmed.size());
  line.erase(0, start);
  splitBranchKeywords(line);
  if (!processStatements(scan, line)) return LineOutcome::abandoned;
  return LineOutcome::complete;
}

}  // namespace qx::scan
