#include "scan/line_markers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "classify/record_item.h"
#include "output/cell_action.h"
#include "text/basic_text.h"
#include "text/byte_moves.h"
#include "text/byte_sweeps.h"
#include "text/text_helpers.h"

namespace qx::scan {

namespace {

struct Replacement {
  std::string_view search;
  std::string_view replacement;
};

// ELSE first: a branch before it then ends at its colon ("GOTO 100:ELSE:GOSUB 200"), instead
// of taking "ELSE" into its target.
constexpr std::array<Replacement, 6> kBranchKeywords = {{
    {" ELSE ", ":ELSE "},
    {" GOTO ", ":GOTO "},
    {" GOSUB ", ":GOSUB "},
    {" CALL ", ":CALL "},
    {" RETURN ", ":RETURN "},
    {" RESUME ", ":RESUME "},
}};

constexpr bool keywordsBeginWithBlankAndEgcr() {
  for (const auto& r : kBranchKeywords) {
    if (r.search.size() < 2 || r.search[0] != ' ') return false;
    if (r.search[1] != 'E' && r.search[1] != 'G' && r.search[1] != 'C' && r.search[1] != 'R')
      return false;
  }
  return true;
}
static_assert(keywordsBeginWithBlankAndEgcr(), "splitBranchKeywords relies on it");
static_assert(kBranchKeywords[0].search[1] == 'E' && kBranchKeywords[1].search[1] == 'G' &&
                  kBranchKeywords[2].search[1] == 'G' && kBranchKeywords[3].search[1] == 'C' &&
                  kBranchKeywords[4].search[1] == 'R' && kBranchKeywords[5].search[1] == 'R',
              "branchKeywordAt tells the keywords by their first letter in this order");

// The digits of the usual line number (up to 15 digits followed by something that cannot
// continue a number) as STR$ writes them, without converting: "" for 0; false for the other
// forms.
bool plainLineNumber(std::string_view line, std::string_view& digits) {
  // Most numbers have their first eight digits or their end in the first word of the line.
  size_t end = line.size() >= 8 ? text::leadingDigits8(line.data()) : 0;
  if (end == 8 || line.size() < 8)
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
  if (end == 0 || end > 15) return false;
  if (end < line.size()) {
    const char next = line[end];
    if (next == '.' || next == 'E' || next == 'e' || next == 'D' || next == 'd') return false;
  }
  size_t zeros = 0;
  while (zeros < end && line[zeros] == '0') ++zeros;
  digits = line.substr(zeros, end - zeros);
  return true;
}

}  // namespace

std::string_view takeLineNumber(std::string_view line, classify::ItemSink& sink,
                                DeferredProgress* catchUp) {
  // Without a digit, sign or point first (the line has no leading blanks) VAL gives 0.
  if (line.empty()) return line;
  const char first = line[0];
  if (!(first >= '0' && first <= '9') && first != '+' && first != '-' && first != '.' &&
      first != ' ')
    return line;
  std::string_view digits;
  if (plainLineNumber(line, digits)) {
    if (digits.empty()) return line;
    // The usual number: its marker is none of the texts recordItem turns away or gives rows
    // (it is longer than any key and no procedure header or end), so its one cell and its
    // record go straight to the sink.
    constexpr std::string_view kOpen = "line# ( ";
    char marker[64];
    std::memcpy(marker, kOpen.data(), kOpen.size());
    text::copyBytes(marker + kOpen.size(), digits.data(), digits.size());
    const size_t length = kOpen.size() + digits.size() + 1;
    marker[length - 1] = ')';
    if (catchUp != nullptr) catchUp->flush();
    // The record is the marker with its first word upper-cased, beside it.
    char* record = marker + length;
    text::copyBytes(record, marker, length);
    std::memcpy(record, "LINE", 4);
    sink.wordItem({marker, length}, {record, length});
    return digits.size() >= line.size() ? std::string_view{} : line.substr(digits.size());
  }
  std::string marker = "line# (";
  std::string number = text::strNumber(text::val(line));
  if (number == " 0") return line;
  marker += number;
  // Keep the rightmost len - len(n) + 1 characters. A short line with a number written in
  // E notation ("1E5") would ask for a negative count; it keeps nothing.
  const size_t cut = marker.size() - 8;  // the number's length less its sign position
  marker += ')';
  if (catchUp != nullptr) catchUp->flush();  // the marker is always recorded
  classify::recordItem(marker, sink);
  return cut >= line.size() ? std::string_view{} : line.substr(cut);
}

bool recordLabelLine(std::string_view line, classify::ItemSink& sink) {
  if (line.empty() || line.back() != ':' || line.find(' ') != std::string_view::npos) return false;
  // Its marker is none of the texts recordItem turns away or gives rows (it is longer than any
  // key and no procedure header or end): its one cell and its record go straight to the sink.
  constexpr std::string_view kOpen = "label (";
  const size_t length = kOpen.size() + line.size() + 1;
  char shortMarker[128];
  std::string longMarker;
  char* marker = shortMarker;
  if (2 * length + 16 > sizeof shortMarker) {
    longMarker.resize(2 * length + 16);
    marker = longMarker.data();
  }
  std::memcpy(marker, kOpen.data(), kOpen.size());
  std::memcpy(marker + kOpen.size(), line.data(), line.size());
  marker[length - 1] = ')';
  sink.cellOutput({marker, length}, output::kAddCell);
  char* record = marker + length;
  text::upperCaseText({marker, length}, record);
  sink.appendRecord({record, length});
  return true;
}

void replaceAllIn(std::string& text, std::string_view search, std::string_view replacement) {
  size_t at = text::findText(text, search);
  if (at == std::string::npos) return;
  if (search.size() != replacement.size()) {
    text = text::replaceAll(text, search, replacement);
    return;
  }
  // Of one length, it is overwritten where it stands: every search goes on after the text
  // last replaced, so it sees what a fresh copy would.
  for (; at != std::string::npos; at = text::findText(text, search, at + search.size()))
    std::copy(replacement.begin(), replacement.end(), text.begin() + static_cast<long>(at));
}

namespace {

// The keyword of kBranchKeywords whose search matches at `i` (a blank that E, G, C or R
// follows), or -1: each compare is of a fixed length, which the compiler makes a few loads.
int branchKeywordAt(const char* p, size_t n, size_t i) {
  const char* at = p + i;
  const size_t left = n - i;
  auto is = [&](auto k) {
    constexpr std::string_view search = kBranchKeywords[decltype(k)::value].search;
    return left >= search.size() && std::memcmp(at, search.data(), search.size()) == 0;
  };
  using std::integral_constant;
  switch (at[1]) {
    case 'E':
      return is(integral_constant<size_t, 0>{}) ? 0 : -1;
    case 'G':
      if (is(integral_constant<size_t, 1>{})) return 1;
      return is(integral_constant<size_t, 2>{}) ? 2 : -1;
    case 'C':
      return is(integral_constant<size_t, 3>{}) ? 3 : -1;
    default:  // 'R'
      if (is(integral_constant<size_t, 4>{})) return 4;
      return is(integral_constant<size_t, 5>{}) ? 5 : -1;
  }
}

// A bit for each keyword of kBranchKeywords in the line.
unsigned branchKeywordsIn(std::string_view text) {
  // Every keyword follows a blank and begins with E, G, C or R.
  unsigned present = 0;
  for (size_t i = text::findBlankThenEgcr(text); i != std::string_view::npos;
       i = text::findBlankThenEgcr(text, i + 1))
    for (size_t k = 0; k < kBranchKeywords.size(); ++k)
      if (kBranchKeywords[k].search[1] == text[i + 1] &&
          text.substr(i).starts_with(kBranchKeywords[k].search))
        present |= 1u << k;
  return present;
}

}  // namespace

bool hasBranchKeyword(std::string_view line) {
  return branchKeywordsIn(line) != 0;
}

void splitBranchKeywords(std::string& line) {
  // The replacements only turn blanks into colons, so a keyword missing from the line as it
  // came cannot turn up later: only the replacements of the keywords found run, in order.
  const unsigned present = branchKeywordsIn(line);
  for (size_t k = 0; k < kBranchKeywords.size(); ++k)
    if (present & (1u << k))
      replaceAllIn(line, kBranchKeywords[k].search, kBranchKeywords[k].replacement);
}

bool splitBranchKeywordsIn(char* p, size_t n) {
  // The matches of the text as it came, in order, each its place times 8 plus its keyword. A
  // replacement turns the blank before its keyword into a colon, so a match of a later keyword
  // survives the earlier ones unless its closing blank went that way, and a keyword's own
  // search goes on after its last match: replayed so, the matches give what the passes give.
  constexpr size_t kHeld = 64;
  std::array<std::uint32_t, kHeld> matches;
  size_t count = 0;
  unsigned present = 0;
  bool crowded = false;
  text::forEachBlankThenEgcr({p, n}, [&](size_t i) {
    const int k = branchKeywordAt(p, n, i);
    if (k < 0) return true;
    if (count == kHeld || i > UINT32_MAX / 8) {
      crowded = true;
      return false;
    }
    matches[count++] = static_cast<std::uint32_t>(i * 8 + static_cast<unsigned>(k));
    present |= 1u << k;
    return true;
  });
  if (crowded) {  // a line of many: the passes themselves
    std::string line(p, n);
    splitBranchKeywords(line);
    std::memcpy(p, line.data(), n);
    return true;
  }
  for (unsigned left = present; left != 0; left &= left - 1) {  // the keywords found, in order
    const auto k = static_cast<size_t>(std::countr_zero(left));
    const size_t length = kBranchKeywords[k].search.size();
    size_t from = 0;
    for (size_t m = 0; m < count; ++m) {
      const size_t at = matches[m] / 8;
      if (matches[m] % 8 != k || at < from || p[at + length - 1] != ' ') continue;
      p[at] = ':';
      from = at + length;
    }
  }
  return present != 0;
}

}  // namespace qx::scan
