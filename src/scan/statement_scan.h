#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "scan/text_helpers.h"

// A logical line into statements, and a statement into the words the cross-reference records.
namespace qx::scan {

// The statements of a logical line, split at colons outside literals. A literal that is never
// closed, or that the last character closes, holds the rest of the line; a colon that is the
// last character stays with its statement.
class StatementCursor {
 public:
  explicit StatementCursor(std::string_view line)
      : line_(line), colon_(line, ':'), quote_(line, '"') {}
  // The next statement (a view into the line); false once the line is used up.
  bool next(std::string_view& statement);

 private:
  std::string_view line_;
  NextOf colon_, quote_;
  size_t start_ = 0;
  size_t from_ = 0;
  bool done_ = false;
};

// The words of a statement whose literals are masked, as the punctuation makes them: "(" and
// "[" end a word and add "()" to it (a word of its own when nothing precedes them), the blank,
// ")" and the separators (# * + , - . / : ; < = > ? @ \ ] ^ _ ` { | } ~) end it.
// The statement must be followed by kPadding readable bytes (of any value): the words are
// found sixteen bytes at a step, and the words it gives have as many after them.
class WordCursor {
 public:
  static constexpr size_t kPadding = 16;

  explicit WordCursor(std::string_view statement, std::string& buffer)
      : text_(statement), buffer_(buffer) {}
  // The next word: a view into the statement, or into the buffer for one that gains "()".
  // Inline: it runs for every word.
  bool next(std::string_view& word);

 private:
  std::string_view text_;
  std::string& buffer_;
  size_t at_ = 0;
};

namespace detail {

// The separators: # * + , - . / : ; < = > ? @ [ \ ] ^ _ ` { | } ~ (codes 35, 42-47, 58-64,
// 91-96, 123-126).
constexpr bool isSeparator(int c) {
  return c == 35 || (c >= 42 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
         (c >= 123 && c <= 126);
}

enum ByteKind : unsigned char { kWordByte, kEndsWord, kOpensWord };

inline constexpr auto kByteKinds = [] {
  std::array<unsigned char, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    if (c == '(' || c == '[')
      kinds[c] = kOpensWord;
    else if (c == ' ' || c == ')' || isSeparator(c))
      kinds[c] = kEndsWord;
    else
      kinds[c] = kWordByte;
  }
  return kinds;
}();

inline unsigned char kindOf(char c) {
  return kByteKinds[static_cast<unsigned char>(c)];
}

// The end of the word bytes from `from` on, at most n.
inline size_t wordBytesEnd(const char* p, size_t from, size_t n) {
#if defined(__GNUC__)
  if constexpr (std::endian::native == std::endian::little) {
    // Sixteen bytes at a step: the bytes that are no word bytes are the blank, 35 and 40-47,
    // 58-64, 91-96 and 123-126 (the table's kinds, in ranges).
    using Bytes = unsigned char __attribute__((vector_size(16)));
    for (size_t i = from; i < n; i += 16) {
      Bytes v;
      std::memcpy(&v, p + i, sizeof v);
      const Bytes ends =
          (Bytes)((v == ' ') | (v == 35) | ((Bytes)(v - 40) < 8) | ((Bytes)(v - 58) < 7) |
                  ((Bytes)(v - 91) < 6) | ((Bytes)(v - 123) < 4));
      std::uint64_t halves[2];
      std::memcpy(halves, &ends, sizeof halves);
      size_t end;
      if (halves[0])
        end = i + static_cast<size_t>(std::countr_zero(halves[0])) / 8;
      else if (halves[1])
        end = i + 8 + static_cast<size_t>(std::countr_zero(halves[1])) / 8;
      else
        continue;
      return end < n ? end : n;
    }
    return n;
  }
#endif
  size_t i = from;
  while (i < n && kindOf(p[i]) == kWordByte) ++i;
  return i;
}

}  // namespace detail

inline bool WordCursor::next(std::string_view& word) {
  const char* p = text_.data();
  const size_t n = text_.size();
  size_t i = at_;
  while (i < n && detail::kindOf(p[i]) == detail::kEndsWord) ++i;
  if (i == n) {
    at_ = n;
    return false;
  }
  const size_t start = i;
  i = detail::wordBytesEnd(p, i, n);
  if (i < n && detail::kindOf(p[i]) == detail::kOpensWord) {
    const size_t length = i - start + 2;
    if (buffer_.size() < length + kPadding) buffer_.resize(length + kPadding);
    std::memcpy(buffer_.data(), p + start, i - start);
    buffer_[length - 2] = '(';
    buffer_[length - 1] = ')';
    at_ = i + 1;
    word = std::string_view(buffer_.data(), length);
    return true;
  }
  at_ = i;
  word = text_.substr(start, i - start);
  return true;
}

}  // namespace qx::scan
