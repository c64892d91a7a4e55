#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "classify/item_sink.h"
#include "classify/reserved_words.h"
#include "text/basic_text.h"
#include "text/byte_sweeps.h"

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

// What recordItem does with a text it accepts, but for the record: the separating rows of a
// procedure header or end and the item's own cell. The text as written.
void recordCells(std::string_view text, ItemSink& sink);

// recordItem's judgement of a word of a statement (no blanks: never a procedure header or
// end): its upper-case record, or "" when recordItem would record nothing (its one cell is the
// word as written). `upper` holds the word upper-cased at least as far as its key (the word
// without a trailing "()"), and 16 bytes after that key are readable: the statement is
// upper-cased once for all its words. The record is a view into `upper`, or into `buffer` for
// a word that ends with "()".
inline std::string_view wordRecord(std::string_view word, const char* upper, std::string& buffer);

namespace detail {

// What a word's first byte tells: bits 1 to kLongestKeyword, the lengths of the keys that begin
// with it (upper-cased); the other bits, the tests the word needs before it can be recorded.
enum : std::uint16_t {
  kNumberFirst = 1u << 12,   // a digit or point: perhaps a plain number
  kNeverFirst = 1u << 13,    // an apostrophe: a comment
  kMaskFirst = 1u << 14,     // the mask character: a masked literal when alone
  kBracketFirst = 1u << 15,  // "(" or "[": perhaps "()" or "[]"
};

inline constexpr auto kFirstByteKinds = [] {
  std::array<std::uint16_t, 256> kinds{};
  auto keyLengths = [&](std::string_view key) {
    kinds[static_cast<unsigned char>(key[0])] |= static_cast<std::uint16_t>(1u << key.size());
  };
  for (std::string_view key : coreKeywords) keyLengths(key);
  for (std::string_view key : extendedKeywords) keyLengths(key);
  for (int c = 'a'; c <= 'z'; ++c) kinds[c] = kinds[c - 32];
  // A byte from 128 up upper-cases by the code page: it is given every length.
  for (int c = 128; c < 256; ++c)
    kinds[c] = static_cast<std::uint16_t>(((1u << (kLongestKeyword + 1)) - 2));
  for (int c = '0'; c <= '9'; ++c) kinds[c] |= kNumberFirst;
  kinds['.'] |= kNumberFirst;
  kinds['\''] |= kNeverFirst;
  kinds[static_cast<unsigned char>(kMaskChar)] |= kMaskFirst;
  kinds['('] |= kBracketFirst;
  kinds['['] |= kBracketFirst;
  return kinds;
}();

}  // namespace detail

// The first byte decides which tests the word needs: most words are names, which need only
// the keyword test, and that only for the key lengths that some key of their first letter has.
// Always inline: it runs for every word, in each of the scan's word loops.
[[gnu::always_inline]] inline std::string_view wordRecord(std::string_view word, const char* upper, std::string& buffer) {
  if (word.empty()) return {};
  const std::uint16_t kind = detail::kFirstByteKinds[static_cast<unsigned char>(word[0])];
  if (kind >= detail::kNumberFirst) {
    if (kind & detail::kNeverFirst) return {};
    if (kind & detail::kNumberFirst) {
      // Digits alone, as isPlainNumber decides them, without the call: most numbers are so.
      // The upper-case copy has the word's digits, and room for a word of them at once.
      size_t digits = text::leadingDigits8(upper);
      if (digits == 8)
        while (digits < word.size() && static_cast<unsigned char>(word[digits] - '0') < 10)
          ++digits;
      digits = std::min(digits, word.size());
      if (digits < word.size() ? isPlainNumber(word)
                               : word.size() <= 15 && (word[0] != '0' || word.size() == 1))
        return {};
    }
    if ((kind & detail::kMaskFirst) && word.size() == 1) return {};
    if ((kind & detail::kBracketFirst) && (word == "()" || word == "[]")) return {};
  }
  const size_t n = word.size();
  const bool brackets = n >= 2 && word[n - 2] == '(' && word[n - 1] == ')';
  const size_t keyLength = brackets ? n - 2 : n;
  if (keyLength <= kLongestKeyword && (kind >> keyLength & 1) && isReservedKey(upper, keyLength))
    return {};
  if (!brackets) return {upper, n};
  if (buffer.size() < n) buffer.resize(n);
  std::memcpy(buffer.data(), upper, keyLength);
  buffer[keyLength] = '(';
  buffer[keyLength + 1] = ')';
  return {buffer.data(), n};
}

}  // namespace qx::classify
