#pragma once

#include <string>
#include <string_view>

#include "classify/item_sink.h"
#include "classify/reserved_words.h"
#include "scan/basic_text.h"

namespace qx::classify {

// The character that stands for a masked string literal.
inline constexpr char kMaskChar = static_cast<char>(196);

// A word that BASIC would write back unchanged after a blank ("10", "0", ".5"; not "007").
bool isPlainNumber(std::string_view text);

// The one way an item reaches list 1 and the work file. Comments, plain numbers, masked
// literals, blank texts, "()" and "[]" are rejected and leave `text` as it was; reserved words
// are dropped and every recorded item leaves it empty. Procedure headers and ends get their
// separating rows in list 1.
void recordItem(std::string& text, ItemSink& sink);

// recordItem's judgement of a word of a statement (no blanks: never a procedure header or
// end): its upper-case record, kept in `buffer`, or "" when recordItem would record nothing
// (its one cell is the word as written). The word is read in whole 8-byte words: 7 bytes past
// its end must be readable (the scan's buffers are padded).
inline std::string_view wordRecord(std::string_view word, std::string& buffer);

// Inline: it runs for every word.
inline std::string_view wordRecord(std::string_view word, std::string& buffer) {
  if (word.empty()) return {};
  const char first = word[0];
  if (first == '\'') return {};
  if (((first >= '0' && first <= '9') || first == '.') && isPlainNumber(word)) return {};
  if (word.size() == 1 && first == kMaskChar) return {};
  if (word == "()" || word == "[]") return {};
  // Upper-cased once, into the record, which the keyword test then reads.
  const size_t n = word.size();
  if (buffer.size() < n + 16) buffer.resize(n + 16);
  char* out = buffer.data();
  scan::upperCaseWords(word.data(), n, out);
  const size_t keyLength = n >= 2 && word[n - 2] == '(' && word[n - 1] == ')' ? n - 2 : n;
  if (keyLength <= kLongestKeyword && isReservedKey(out, keyLength)) return {};
  return {out, n};
}

}  // namespace qx::classify
