#include "scan/line_markers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "classify/record_item.h"
#include "output/cell_action.h"
#include "text/basic_text.h"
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

// The digits of the usual line number (up to 15 digits followed by something that cannot
// continue a number) as STR$ writes them, without converting: "" for 0; false for the other
// forms.
bool plainLineNumber(std::string_view line, std::string_view& digits) {
  size_t end = 0;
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
    char marker[32];
    std::memcpy(marker, kOpen.data(), kOpen.size());
    std::memcpy(marker + kOpen.size(), digits.data(), digits.size());
    const size_t length = kOpen.size() + digits.size() + 1;
    marker[length - 1] = ')';
    if (catchUp != nullptr) catchUp->flush();
    sink.cellOutput({marker, length}, output::kAddCell);
    std::memcpy(marker, "LINE", 4);
    sink.appendRecord({marker, length});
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
  const std::string_view text(p, n);
  for (size_t i = text::findBlankThenEgcr(text); i != std::string_view::npos;
       i = text::findBlankThenEgcr(text, i + 1))
    for (size_t k = 0; k < kBranchKeywords.size(); ++k)
      if (kBranchKeywords[k].search[1] == text[i + 1] &&
          text.substr(i).starts_with(kBranchKeywords[k].search)) {
        if (count == kHeld || i > UINT32_MAX / 8) {  // a line of many: the passes themselves
          std::string line(text);
          splitBranchKeywords(line);
          std::memcpy(p, line.data(), n);
          return true;
        }
        matches[count++] = static_cast<std::uint32_t>(i * 8 + k);
        present |= 1u << k;
        break;  // no two keywords match at one place
      }
  for (size_t k = 0; k < kBranchKeywords.size(); ++k) {
    if (!(present & (1u << k))) continue;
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
