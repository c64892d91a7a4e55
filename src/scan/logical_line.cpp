#include "scan/logical_line.h"

#include <cstring>
#include <typeinfo>

#include "classify/metastatement.h"
#include "classify/record_item.h"
#include "classify/whole_statements.h"
#include "output/cell_action.h"
#include "scan/deferred_progress.h"
#include "scan/include_line.h"
#include "scan/line_markers.h"
#include "scan/pass_sinks.h"
#include "scan/scan_tape.h"
#include "scan/statement_scan.h"
#include "text/byte_sweeps.h"
#include "text/text_helpers.h"
#include "text/text_match.h"

namespace qx::scan {

namespace {

constexpr size_t npos = std::string::npos;

enum class StatementOutcome { done, abandonLine };

// The buffers that words are read from have this many bytes (of any value) after the text:
// the words are then read eight bytes at a time.
constexpr size_t kPadding = WordCursor::kPadding;

[[gnu::noinline]] void grow(std::string& buffer, size_t size) {
  buffer.resize(size);
}

// Puts the text (not a part of the buffer) into the buffer, padded; the buffer seldom grows.
inline std::string_view placeIn(std::string& buffer, std::string_view text) {
  if (buffer.size() < text.size() + kPadding) grow(buffer, text.size() + kPadding);
  std::memcpy(buffer.data(), text.data(), text.size());
  return {buffer.data(), text.size()};
}

// Each TAB two blanks; `tab` is the first. The text between TABs is moved whole.
std::string_view widenTabsIn(std::string& buffer, std::string_view text, size_t tab) {
  // At most twice the length: the buffer is sized once, the length known at the end.
  if (buffer.size() < 2 * text.size() + kPadding) buffer.resize(2 * text.size() + kPadding);
  char* out = buffer.data();
  size_t from = 0;
  for (; tab != npos; tab = text::findByte(text, '\t', from)) {
    std::memcpy(out, text.data() + from, tab - from);
    out += tab - from;
    *out++ = ' ';
    *out++ = ' ';
    from = tab + 1;
  }
  std::memcpy(out, text.data() + from, text.size() - from);
  out += text.size() - from;
  return {buffer.data(), static_cast<size_t>(out - buffer.data())};
}

// Whether the statement begins with "REM " in any case; nearly every one is ruled out by its
// first letter.
bool beginsRem(std::string_view s) {
  return s.size() >= 4 && (s[0] | 32) == 'r' && text::beginsUpper(s, "REM ");
}

// One physical line through the scan. The line is copied once into scan.line (padded), and
// its statements and words are views into it; the progress calls wait in a DeferredProgress
// until an item or the end of the line could show them.
class PhysicalLineScan {
 public:
  explicit PhysicalLineScan(LineScan& scan)
      : scan_(scan), progress_(scan.progress), items_(scan.items, progress_) {}
  LineOutcome line(std::string_view physicalLine);
  void finish() { progress_.flush(); }

 private:
  StatementOutcome statement(std::string_view s, bool mayHaveQuote);
  void words(std::string_view s);
  template <class Items, class Target>
  void wordsTo(std::string_view s, Items& items, Target& target);

  LineScan& scan_;
  DeferredProgress progress_;
  FlushingSink items_;
};

LineOutcome PhysicalLineScan::line(std::string_view physicalLine) {
  ScanState& state = scan_.state;
  std::string& line = scan_.line;
  // Leading blanks and TABs would all be trimmed: only the TABs after them are widened.
  bool leadingTab = false;
  const size_t lead = text::leadingBlanks(physicalLine, leadingTab);
  if (lead == physicalLine.size() && !leadingTab) return LineOutcome::dropped;  // blanks only
  const std::string_view rest = physicalLine.substr(lead);
  // The copy tells whether the line has a TAB to widen (few have).
  if (line.size() < rest.size() + kPadding) grow(line, rest.size() + kPadding);
  std::string_view text{line.data(), rest.size()};
  if (text::copyFindingTab(rest, line.data()))
    text = widenTabsIn(line, rest, text::findByte(rest, '\t'));
  progress_.workingRow(kWorkingTrimLeft);
  if (text.empty()) return LineOutcome::dropped;

  // Only a digit, sign or point can begin a line number (takeLineNumber's own first test).
  const char first = text[0];
  if ((first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.' ||
      first == ' ')
    text = takeLineNumber(text, scan_.items, &progress_);
  // The include check's text: the line as it is now, before its control codes are blanked.
  // Only a line that mentions $INCLUDE keeps a copy; the line sweep tells which may.
  const size_t includeLength = text.size();
  state.includeLineCopy.clear();
  progress_.workingRow(kWorkingTrimLeft);
  text = text::trimLeft(text);
  if (text.empty() || text[0] == '\'' || beginsRem(text)) return LineOutcome::dropped;
  const size_t ownLength = text.size();  // the line's own text, without its leading blanks

  // A continued line only grows the pending text: copied whole at each line, a logical line
  // of many physical lines would cost the square of its length.
  std::string& pending = state.pendingContinuation;
  const bool continues = text.back() == '_';
  if (!pending.empty() || continues) {
    pending += text;
    if (continues) {
      pending += "  ";
      return LineOutcome::continued;
    }
    text = placeIn(line, pending);
    pending.clear();
  }

  progress_.lineProgress(state.physicalLineCount);
  text::LineBytes holds = text::lineBytes(text);
  if (holds.dollarThenI) {
    // The line's own text ends the logical line; its leading blanks were trimmed off.
    const std::string_view own = text.substr(text.size() - ownLength);
    if (mentionsInclude(own)) {
      state.includeLineCopy.assign(includeLength - ownLength, ' ');
      state.includeLineCopy += own;
    }
  }
  if (holds.controlOrHigh) {
    text::blankControlCodes(line.data() + (text.data() - line.data()), text.size());
    progress_.workingRow(kWorkingBlanked);
    holds.blankThenEgcr = true;  // a blank that was a control code may begin a keyword
  }
  if (text::isBlank(text)) return LineOutcome::dropped;
  if (holds.apostrophe) text = text.substr(0, commentCut(text));
  progress_.workingRow(kWorkingTrimBoth);
  text = text::trimBoth(text);
  if (text.empty()) return LineOutcome::dropped;
  if (text.back() == ':' && recordLabelLine(text, items_)) return LineOutcome::label;

  // The split keeps the length: it is made where the text stands.
  if (holds.blankThenEgcr &&
      splitBranchKeywordsIn(line.data() + (text.data() - line.data()), text.size()))
    holds.colon = true;
  if (!holds.colon) {  // one statement
    return statement(text, holds.quote) == StatementOutcome::abandonLine ? LineOutcome::abandoned
                                                                         : LineOutcome::complete;
  }
  StatementCursor statements(text);
  for (std::string_view s; statements.next(s);)
    if (statement(s, holds.quote) == StatementOutcome::abandonLine) return LineOutcome::abandoned;
  return LineOutcome::complete;
}

StatementOutcome PhysicalLineScan::statement(std::string_view s, bool mayHaveQuote) {
  progress_.workingRow(kWorkingTrimLeft);
  s = text::trimLeft(s);
  while (!s.empty() && s.back() == ':') {
    s.remove_suffix(1);
    progress_.workingRow(kWorkingTrimLeft);
    s = text::trimLeft(s);
  }
  if (s.empty() || beginsRem(s)) return StatementOutcome::done;

  if (s[0] == '$') {
    scan_.statement.assign(s);
    switch (classify::scanMetastatement(scan_.statement, items_)) {
      case classify::MetaOutcome::abandonLine:
        return StatementOutcome::abandonLine;
      case classify::MetaOutcome::recorded:
        progress_.workingRow(kWorkingTrimLeft);
        return StatementOutcome::done;
      case classify::MetaOutcome::unchanged:
        break;
    }
  }
  if (mayHaveQuote && text::findByte(s, '"') != npos) {
    s = maskStrings(s, scan_.statement, progress_);
  }
  progress_.workingRow(kWorkingTrimLeft);
  s = text::trimLeft(s);
  if (s.empty()) return StatementOutcome::done;

  const classify::WholeForm form = classify::wholeStatementForm(s);
  if (form != classify::WholeForm::none) {
    // Every form records: the rows catch up once, before its first item, and its items go
    // straight on (nothing between them moves the rows).
    progress_.flush();
    classify::recordWholeStatement(s, form, scan_.items, scan_.item);
    if (form == classify::WholeForm::procedureHeader) progress_.workingRow(kWorkingTrimLeft);
    return StatementOutcome::done;
  }
  progress_.workingRow(kWorkingTrimLeft);
  words(s);
  return StatementOutcome::done;
}

LineScan::Sinks sinksOf(const LineScan& scan) {
  const std::type_info& items = typeid(scan.items);
  const std::type_info& progress = typeid(scan.progress);
  if (items == typeid(ListOneSink) && progress == typeid(ConsoleProgress))
    return LineScan::Sinks::listOne;
  if (items == typeid(TapeSink) && progress == typeid(TapeProgress)) return LineScan::Sinks::tape;
  return LineScan::Sinks::other;
}

void PhysicalLineScan::words(std::string_view s) {
  if (scan_.sinks == LineScan::Sinks::unknown) [[unlikely]]
    scan_.sinks = sinksOf(scan_);
  switch (scan_.sinks) {
    case LineScan::Sinks::listOne:
      return wordsTo(s, static_cast<ListOneSink&>(scan_.items),
                     static_cast<ConsoleProgress&>(scan_.progress));
    case LineScan::Sinks::tape:
      return wordsTo(s, static_cast<TapeSink&>(scan_.items),
                     static_cast<TapeProgress&>(scan_.progress));
    default:
      return wordsTo(s, scan_.items, scan_.progress);
  }
}

template <class Items, class Target>
void PhysicalLineScan::wordsTo(std::string_view s, Items& items, Target& target) {
  // The punctuation sweep shows the line count, and each word the "Working 4" label; the
  // "Working " label of a sweep that blanked something is always shown over before an item
  // or the line's end could show it. Only a word with an item lets the label show, so only
  // those pass it on; the others leave it to the call after the loop.
  progress_.lineProgress(scan_.state.physicalLineCount);
  // The statement upper-cased once: each word's record is then a view into the copy.
  std::string& upper = scan_.upper;
  if (upper.size() < s.size() + 2 * kPadding) upper.resize(s.size() + 2 * kPadding);
  WordCursor cursor(s, scan_.word, upper.data());
  for (std::string_view word; cursor.next(word);) {
    const std::string_view record =
        classify::wordRecord(word, upper.data() + cursor.start(), scan_.record);
    if (record.empty()) continue;
    progress_.showWorkingRowOn(target, kWorkingTrimBoth);
    items.wordItem(word, record);
  }
  progress_.workingRow(kWorkingTrimBoth);
}

}  // namespace

size_t commentCut(std::string_view line) {
  text::NextOf quote(line, '"'), apostrophe(line, '\'');
  size_t from = 0;
  for (;;) {
    size_t a = apostrophe.at(from);
    if (a == npos) return line.size();
    size_t q = quote.at(from);
    if (q != npos && q < a) {
      size_t close = text::findByte(line, '"', q + 1);
      if (close == npos || close + 1 >= line.size()) return line.size();
      from = close + 1;
      continue;
    }
    return a;
  }
}

std::string_view maskStrings(std::string_view text, std::string& out, Progress& progress) {
  // A literal takes two bytes at least and leaves three: the result is at most half as long
  // again, so the buffer is sized once and written without appends.
  const size_t n = text.size();
  if (out.size() < 2 * n + kPadding) out.resize(2 * n + kPadding);
  char* o = out.data();
  size_t length = 0;
  size_t pos = 0;
  for (;;) {
    const size_t open = text::findByte(text, '"', pos);
    if (open == npos) {
      std::memcpy(o + length, text.data() + pos, n - pos);
      return {o, length + n - pos};
    }
    std::memcpy(o + length, text.data() + pos, open - pos);
    length += open - pos;
    const size_t close = text::findByte(text, '"', open + 1);
    if (close == npos || close + 1 == n) {
      progress.workingRow(kWorkingTrimBoth);
      return text::trimBoth({o, length});
    }
    o[length] = ' ';
    o[length + 1] = classify::kMaskChar;
    o[length + 2] = ' ';
    length += 3;
    pos = close + 1;
  }
}

LineOutcome processLogicalLine(LineScan& scan, std::string_view physicalLine) {
  PhysicalLineScan scanner(scan);
  const LineOutcome outcome = scanner.line(physicalLine);
  scanner.finish();
  return outcome;
}

}  // namespace qx::scan
