#include "html/line_render.h"

#include <algorithm>
#include <array>
#include <vector>

#include "html/html_text.h"
#include "platform/screen/cp437.h"
#include "text/basic_text.h"

namespace qx::html {

namespace {

using namespace std::string_view_literals;

using xref::SymbolKind;

constexpr bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) { return isLetter(c) || isDigit(c) || c == '.'; }
bool isSuffix(char c) {
  return c == '$' || c == '%' || c == '&' || c == '!' || c == '#' || c == '@';
}
bool isBlank(char c) { return c == ' ' || c == '\t'; }
// A byte appendText writes as itself.
bool isPlain(unsigned char b) {
  return b >= 0x20 && b < 0x7F && b != '&' && b != '<' && b != '>' && b != '"' && b != '\'';
}

// The words after which a number names a line.
bool takesLineTarget(std::string_view word) {
  static constexpr std::array<std::string_view, 8> kWords = {
      "GOTO", "GOSUB", "THEN", "ELSE", "RETURN", "RESUME", "RESTORE", "RUN"};
  for (std::string_view w : kWords)
    if (word == w) return true;
  return false;
}

bool isDeclaration(std::string_view word) {
  return word == "SHARED" || word == "STATIC" || word == "LOCAL";
}

// Of two symbols of one name on a line, a procedure or a definition is the likelier meaning.
int preference(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::sub:
    case SymbolKind::function:
    case SymbolKind::defFn: return 0;
    case SymbolKind::constant: return 1;
    case SymbolKind::label: return 2;
    case SymbolKind::lineNumber: return 3;
    case SymbolKind::variable: return 4;
  }
  return 4;
}

bool definedAt(const xref::Symbol& symbol, xref::Position at) {
  for (const auto& d : symbol.definitions)
    if (d == at) return true;
  return false;
}

template <class Out>
class LineWriter {
 public:
  LineWriter(Out& out, const LineSource& line, const xref::CrossReference& xref,
             const SitePlan& plan, PageId from, StatementNotes* notes)
      : out_(out), line_(line), s_(line.text), xref_(xref), plan_(plan), from_(from), notes_(notes) {}

  void run();

 private:
  void quoted();
  void comment(std::size_t from);
  void number();
  void word();
  void metastatement();
  void other();
  void noteStatement(std::vector<StatementNote>& list, std::string keyword, std::size_t from);
  // The line's symbol that a name written here stands for, or -1.
  long findSymbol(std::string_view upper, bool labelHere, bool lineTarget) const;
  void link(long symbol, std::string_view written);

  Out& out_;
  const LineSource& line_;
  std::string_view s_;
  const xref::CrossReference& xref_;
  const SitePlan& plan_;
  PageId from_;
  StatementNotes* notes_;
  std::size_t i_ = 0;
  bool statementStart_ = true;  // nothing but blanks, a line number or a label before
  bool lineStart_ = true;       // nothing but blanks before
  bool expectTarget_ = false;   // after GOTO and its kind, or a target list's comma
  std::string upper_;
};

template <class Out>
void LineWriter<Out>::run() {
  while (i_ < s_.size()) {
    const char c = s_[i_];
    if (c == '"') {
      quoted();
    } else if (c == '\'') {
      comment(i_);
      return;
    } else if (isDigit(c)) {
      number();
    } else if (isLetter(c) || (c == '%' && i_ + 1 < s_.size() && isLetter(s_[i_ + 1]))) {
      word();
      if (i_ == std::string_view::npos) return;  // a REM took the rest
    } else if (c == '$' && statementStart_ && i_ + 1 < s_.size() && isLetter(s_[i_ + 1])) {
      metastatement();
    } else {
      other();
    }
  }
}

template <class Out>
void LineWriter<Out>::quoted() {
  std::size_t end = s_.find('"', i_ + 1);
  end = end == std::string_view::npos ? s_.size() : end + 1;
  out_ += "<span class=q>"sv;
  appendText(out_, s_.substr(i_, end - i_));
  out_ += "</span>"sv;
  i_ = end;
  statementStart_ = lineStart_ = expectTarget_ = false;
}

template <class Out>
void LineWriter<Out>::comment(std::size_t from) {
  out_ += "<span class=c>"sv;
  appendText(out_, s_.substr(from));
  out_ += "</span>"sv;
  i_ = std::string_view::npos;
}

template <class Out>
void LineWriter<Out>::number() {
  std::size_t end = i_;
  while (end < s_.size() && isDigit(s_[end])) ++end;
  const bool plain = end == s_.size() || !(isNameChar(s_[end]) || isSuffix(s_[end]));
  const std::string_view digits = s_.substr(i_, end - i_);
  long symbol = -1;
  if (plain && (lineStart_ || expectTarget_)) symbol = findSymbol(digits, false, true);
  if (!plain) {
    while (end < s_.size() && (isNameChar(s_[end]) || isSuffix(s_[end]))) ++end;
  }
  if (symbol >= 0) {
    link(symbol, digits);
  } else {
    appendText(out_, s_.substr(i_, end - i_));
  }
  // A line number at the start leaves the statement still to come.
  statementStart_ = lineStart_ && plain;
  lineStart_ = false;
  i_ = end;
  std::size_t next = end;
  while (next < s_.size() && isBlank(s_[next])) ++next;
  expectTarget_ = expectTarget_ && next < s_.size() && s_[next] == ',';
}

template <class Out>
void LineWriter<Out>::word() {
  std::size_t end = i_ + 1;
  while (end < s_.size() && isNameChar(s_[end])) ++end;
  for (int k = 0; k < 2 && end < s_.size() && isSuffix(s_[end]); ++k) ++end;
  const std::string_view written = s_.substr(i_, end - i_);
  upper_.assign(written);
  text::upperCaseIn(upper_);
  if (upper_ == "REM") {
    comment(i_);
    return;
  }
  const bool labelHere = lineStart_ && end < s_.size() && s_[end] == ':';
  if (statementStart_ && isDeclaration(upper_) && notes_)
    noteStatement(notes_->declarations, upper_, i_);
  const long symbol = findSymbol(upper_, labelHere, false);
  if (symbol >= 0) {
    link(symbol, written);
  } else {
    appendText(out_, written);
  }
  expectTarget_ = takesLineTarget(upper_);
  // A label leaves the statement still to come.
  statementStart_ = labelHere;
  lineStart_ = false;
  i_ = end;
}

template <class Out>
void LineWriter<Out>::metastatement() {
  std::size_t end = i_ + 1;
  while (end < s_.size() && isLetter(s_[end])) ++end;
  if (notes_) noteStatement(notes_->metastatements, text::toUpper(s_.substr(i_, end - i_)), i_);
  out_ += "<span class=m>"sv;
  appendText(out_, s_.substr(i_, end - i_));
  out_ += "</span>"sv;
  statementStart_ = lineStart_ = expectTarget_ = false;
  i_ = end;
}

template <class Out>
void LineWriter<Out>::other() {
  const char c = s_[i_];
  if (isPlain(static_cast<unsigned char>(c)) || c == '\t') {
    out_ += c;
  } else {
    appendText(out_, s_.substr(i_, 1));
  }
  ++i_;
  if (isBlank(c)) return;
  lineStart_ = false;
  statementStart_ = c == ':';
  if (c != ',' && c != '(' && c != ')') expectTarget_ = false;
}

template <class Out>
void LineWriter<Out>::noteStatement(std::vector<StatementNote>& list, std::string keyword,
                               std::size_t from) {
  // The statement runs to a colon outside quotes, a comment or the end.
  std::size_t end = from;
  bool inQuotes = false;
  for (; end < s_.size(); ++end) {
    const char c = s_[end];
    if (c == '"') inQuotes = !inQuotes;
    if (!inQuotes && (c == ':' || c == '\'')) break;
  }
  while (end > from && isBlank(s_[end - 1])) --end;
  list.push_back({std::move(keyword), std::string(s_.substr(from, end - from)), line_.at});
}

template <class Out>
long LineWriter<Out>::findSymbol(std::string_view upper, bool labelHere, bool lineTarget) const {
  long best = -1;
  // A name's candidates: as written, as an array, then without its suffixes (the first pass
  // parts some of them from the name).
  std::string_view bare = upper;
  while (!bare.empty() && isSuffix(bare.back())) bare.remove_suffix(1);
  for (std::uint32_t index : line_.symbols) {
    const xref::Symbol& symbol = xref_.symbols[index];
    if (lineTarget != (symbol.kind == SymbolKind::lineNumber)) continue;
    if (labelHere && symbol.kind != SymbolKind::label) continue;
    const std::string_view name = symbol.name;
    // Every way of matching starts with the name's first byte (upper and bare are never empty).
    if (name.empty() || name.front() != upper.front()) continue;
    const bool matches = name == upper ||
                         (name.size() == upper.size() + 2 && name.starts_with(upper) &&
                          name.ends_with("()")) ||
                         (bare.size() < upper.size() && name == bare);
    if (!matches) continue;
    if (best < 0 || preference(symbol.kind) < preference(xref_.symbols[best].kind))
      best = static_cast<long>(index);
  }
  return best;
}

template <class Out>
void LineWriter<Out>::link(long index, std::string_view written) {
  const xref::Symbol& symbol = xref_.symbols[static_cast<std::size_t>(index)];
  const auto s = static_cast<std::uint32_t>(index);
  out_ += "<a href="sv;
  // A definition leads to the list of its uses; a use to the definition.
  if (symbol.kind == SymbolKind::variable || symbol.definitions.empty() ||
      definedAt(symbol, line_.at)) {
    plan_.appendEntryHref(out_, from_, s);
  } else {
    plan_.appendLineHref(out_, from_, *symbol.definitions.begin());
  }
  out_ += ">"sv;
  appendText(out_, written);
  out_ += "</a>"sv;
}

// Bytes a name written as a link adds beside its text and href: `<a href=` `>` `</a>`.
constexpr std::size_t kLinkMarkup = 13;
// `<span class=q>` and `</span>`.
constexpr std::size_t kSpanMarkup = 21;

// Where the renderer may take a name or number: a letter or digit after no name character,
// or a '%' before a letter (a named constant, even right after a name).
// The bytes appendText writes for a byte beyond the byte itself.
std::size_t escapeGrowth(unsigned char b) {
  switch (b) {
    case '&': return 4;
    case '<':
    case '>': return 3;
    case '"': return 5;
    case '\'': return 4;
    case '\t': return 0;
    default: {
      const char32_t glyph = platform::cp437Glyph(b);
      return glyph < 0x80 ? 0 : glyph < 0x800 ? 1 : 2;
    }
  }
}

// escapeGrowth of every byte (0 for a plain one), looked up for every byte of the sources.
using GrowthTable = std::array<std::uint8_t, 256>;
GrowthTable growthTable() {
  GrowthTable growth{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    growth[b] = isPlain(byte) ? 0 : static_cast<std::uint8_t>(escapeGrowth(byte));
  }
  return growth;
}

bool isWordStart(std::string_view s, std::size_t i) {
  const char c = s[i];
  if (c == '%') return i + 1 < s.size() && isLetter(s[i + 1]);
  if (!(isLetter(c) || isDigit(c))) return false;
  return i == 0 || !isNameChar(s[i - 1]);
}

bool equalsUpper(std::string_view s, std::size_t at, std::string_view upper) {
  if (s.size() - at < upper.size()) return false;
  for (std::size_t k = 0; k < upper.size(); ++k) {
    char c = s[at + k];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != upper[k]) return false;
  }
  return true;
}

}  // namespace

std::vector<std::uint32_t> linkSizeBounds(const xref::CrossReference& xref, const SitePlan& plan) {
  std::vector<std::uint32_t> sizes(xref.symbols.size());
  for (std::uint32_t index = 0; index < sizes.size(); ++index) {
    const xref::Symbol& symbol = xref.symbols[index];
    Measure href;
    plan.appendEntryHref(href, PageId{}, index);
    if (!symbol.definitions.empty()) {
      Measure toLine;
      plan.appendLineHref(toLine, PageId{}, *symbol.definitions.begin());
      href.size = std::max(href.size, toLine.size);
    }
    sizes[index] = static_cast<std::uint32_t>(std::min<std::size_t>(kLinkMarkup + href.size, UINT32_MAX));
  }
  return sizes;
}

std::optional<std::size_t> renderedSizeBound(const LineSource& line,
                                             const xref::CrossReference& xref,
                                             std::span<const std::uint32_t> linkSizes) {
  const std::string_view s = line.text;
  // The line's symbols by what a name must share with them to stand for one: its first
  // letter and a length that findSymbol could match. A line of more symbols than are kept
  // here bounds every name by the longest link of them all.
  struct Candidate {
    char first;
    bool lineNumber;
    std::uint32_t size;
    std::uint32_t link;
  };
  constexpr std::size_t kKept = 24;
  std::array<Candidate, kKept> candidates;
  std::size_t kept = 0;
  std::uint32_t longest = 0;
  for (std::uint32_t index : line.symbols) {
    const xref::Symbol& symbol = xref.symbols[index];
    if (symbol.name.empty()) continue;
    longest = std::max(longest, linkSizes[index]);
    if (kept < kKept)
      candidates[kept] = {symbol.name.front(), symbol.kind == SymbolKind::lineNumber,
                          static_cast<std::uint32_t>(symbol.name.size()), linkSizes[index]};
    ++kept;
  }
  const bool all = kept > kKept;
  static const GrowthTable kGrowth = growthTable();
  static constexpr std::array<bool, 256> kQuiet = [] {
    std::array<bool, 256> quiet{};
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      quiet[b] = !(isLetter(c) || isDigit(c) || c == '"' || c == '$' || c == '%');
    }
    return quiet;
  }();
  std::size_t size = s.size() + kSpanMarkup;  // the text and a comment's span
  char before = 0;                            // the last non-blank character
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const auto b = static_cast<unsigned char>(c);
    size += kGrowth[b];
    // Most bytes between names are neither marked nor the start of one.
    if (kQuiet[b]) {
      if (!isBlank(c)) before = c;
      continue;
    }
    if (c == '"') size += kSpanMarkup;
    if (c == '$') {
      size += kSpanMarkup;
      // A metastatement starts a statement: at the line's start, after its number or a colon.
      if (i + 1 < s.size() && isLetter(s[i + 1]) &&
          (before == 0 || before == ':' || isDigit(before)))
        return std::nullopt;
    }
    if (!isBlank(c)) before = c;
    if (!isWordStart(s, i)) continue;
    // A name or number as the renderer would take it from here (inside strings and comments
    // too, which only makes the bound larger).
    const bool number = isDigit(c);
    std::size_t end = i + 1;
    if (number) {
      while (end < s.size() && isDigit(s[end])) ++end;
    } else {
      while (end < s.size() && isNameChar(s[end])) ++end;
    }
    const std::size_t bare = end - i;
    char first = c;
    if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 32);
    // A declaration's keyword is a word of its own.
    if (!number && ((bare == 6 && first == 'S' &&
                     (equalsUpper(s, i, "SHARED") || equalsUpper(s, i, "STATIC"))) ||
                    (bare == 5 && first == 'L' && equalsUpper(s, i, "LOCAL"))))
      return std::nullopt;
    if (kept > 0) {
      std::size_t written = bare;
      if (!number)
        for (int k = 0; k < 2 && i + written < s.size() && isSuffix(s[i + written]); ++k) ++written;
      std::uint32_t link = all ? longest : 0;
      for (std::size_t k = 0; k < kept && !all; ++k) {
        const Candidate& cand = candidates[k];
        if (cand.lineNumber != number || cand.first != first) continue;
        if (cand.size == written || cand.size == written + 2 || cand.size == bare)
          link = std::max(link, cand.link);
      }
      size += link;
    }
    // No name or number starts inside the run just read (letters, digits and dots, none of
    // them escaped or marked); its suffixes are looked at again. After a '%' the renderer may
    // yet take the name alone (X%MAX is X% and MAX).
    if (c != '%') {
      before = s[end - 1];
      i = end - 1;
    }
  }
  return size;
}

void renderLine(std::string& out, const LineSource& line, const xref::CrossReference& xref,
                const SitePlan& plan, PageId from, StatementNotes* notes) {
  LineWriter<std::string>(out, line, xref, plan, from, notes).run();
}

void renderLine(Measure& out, const LineSource& line, const xref::CrossReference& xref,
                const SitePlan& plan, PageId from, StatementNotes* notes) {
  LineWriter<Measure>(out, line, xref, plan, from, notes).run();
}

}  // namespace qx::html
