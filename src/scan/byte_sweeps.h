#pragma once

#include <cstddef>
#include <string_view>

// Whole-line tests, sixteen bytes at a step: nearly every line passes them with nothing found.
namespace qx::scan {

// What a line holds that the scan has work for; most lines hold few of them.
struct LineBytes {
  bool controlOrHigh = false;  // a code below 32, or 127 and up
  bool quote = false;
  bool apostrophe = false;
  bool colon = false;
  bool blankThenGcr = false;  // a blank followed by an upper-case G, C or R
  bool dollarThenI = false;   // "$" followed by I or i: perhaps "$INCLUDE"
};
// The text must be followed by 16 readable bytes (of any value).
LineBytes lineBytes(std::string_view text);
// The first blank at or after `from` that an upper-case G, C or R follows (where every branch
// keyword of a line begins), or npos.
size_t findBlankThenGcr(std::string_view text, size_t from = 0);
// The text upper-cased into `to` (the code page's letters from 128 up too). Both the text and
// `to` are read or written up to 15 bytes past the text's length (what is written there is of
// no use): a statement is upper-cased once for all its words.
void upperCaseText(std::string_view text, char* to);

}  // namespace qx::scan
