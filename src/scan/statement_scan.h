#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// "[" end a word and add "()" to it, the blank, ")" and the separators (# * + , - . / : ; < = >
// ? @ \ ] ^ _ ` { | } ~) end it. An opening with no word before it makes no word ("()" would
// record nothing).
// The statement must be followed by kPadding readable bytes (of any value): its bytes are
// told sixteen at a step, and the words it gives have as many after them.
class WordCursor {
 public:
  static constexpr size_t kPadding = 16;

  explicit WordCursor(std::string_view statement, std::string& buffer)
      : p_(statement.data()), n_(statement.size()), buffer_(buffer) {
    if (n_ != 0) words_ = wordBytesAt(0);
  }
  // The next word: a view into the statement, or into the buffer for one that gains "()".
  // Inline: it runs for every word.
  bool next(std::string_view& word);

  // Where the word last given begins in the statement (its "()" aside).
  size_t start() const { return start_; }

  // Bit i set: byte from + i is a word byte and lies within the statement.
  std::uint32_t wordBytesAt(size_t from) const;

 private:
  const char* p_;
  size_t n_;
  std::string& buffer_;
  size_t base_ = 0;          // the sixteen-byte step words_ describes
  std::uint32_t words_ = 0;  // its word bytes not yet given out
  size_t start_ = 0;
};

namespace detail {

// The separators: # * + , - . / : ; < = > ? @ [ \ ] ^ _ ` { | } ~ (codes 35, 42-47, 58-64,
// 91-96, 123-126).
constexpr bool isSeparator(int c) {
  return c == 35 || (c >= 42 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
         (c >= 123 && c <= 126);
}

// The bytes that belong to no word: the blank, the parentheses and the separators.
constexpr bool isWordByte(int c) {
  return !(c == ' ' || c == '(' || c == ')' || isSeparator(c));
}

inline bool opensWord(char c) {
  return c == '(' || c == '[';
}

}  // namespace detail

inline std::uint32_t WordCursor::wordBytesAt(size_t from) const {
  const char* p = p_ + from;
  std::uint32_t bits = 0;
#if defined(__GNUC__)
  // The bytes that are no word bytes are the blank, 35 and 40-47, 58-64, 91-96 and 123-126.
  using Bytes = unsigned char __attribute__((vector_size(16)));
  Bytes v;
  std::memcpy(&v, p, sizeof v);
  const Bytes words =
      (Bytes) ~((v == ' ') | (v == 35) | ((Bytes)(v - 40) < 8) | ((Bytes)(v - 58) < 7) |
                ((Bytes)(v - 91) < 6) | ((Bytes)(v - 123) < 4));
#if defined(__SSE2__)
  bits = static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(words)));
#else
  std::uint64_t halves[2];
  std::memcpy(halves, &words, sizeof halves);
  // The top bit of each byte, gathered into the top byte by one multiply per half.
  constexpr std::uint64_t kTops = 0x8080808080808080ull, kGather = 0x0002040810204081ull;
  bits = static_cast<std::uint32_t>(((halves[0] & kTops) * kGather) >> 56) |
         static_cast<std::uint32_t>(((halves[1] & kTops) * kGather) >> 56) << 8;
#endif
#else
  for (size_t i = 0; i < 16; ++i)
    bits |= std::uint32_t{detail::isWordByte(static_cast<unsigned char>(p[i]))} << i;
#endif
  const size_t left = n_ - from;
  return left >= 16 ? bits : bits & ((1u << left) - 1);
}

inline bool WordCursor::next(std::string_view& word) {
  while (words_ == 0) {
    base_ += 16;
    if (base_ >= n_) return false;
    words_ = wordBytesAt(base_);
  }
  const unsigned first = static_cast<unsigned>(std::countr_zero(words_));
  const size_t start = start_ = base_ + first;
  // The word's bytes are the run of set bits from `first`; the bits below it are spent.
  std::uint32_t ends = ~words_ & (0xFFFFu << first) & 0xFFFFu;
  size_t end;
  for (;;) {
    if (ends != 0) {
      const unsigned last = static_cast<unsigned>(std::countr_zero(ends));
      end = base_ + last;
      words_ &= ~0u << last;
      break;
    }
    base_ += 16;
    if (base_ >= n_) {  // the word ends the statement at a step's end
      end = n_;
      words_ = 0;
      break;
    }
    words_ = wordBytesAt(base_);
    ends = ~words_ & 0xFFFFu;
  }
  if (end < n_ && detail::opensWord(p_[end])) {
    const size_t length = end - start + 2;
    if (buffer_.size() < length + kPadding) buffer_.resize(length + kPadding);
    std::memcpy(buffer_.data(), p_ + start, end - start);
    buffer_[length - 2] = '(';
    buffer_[length - 1] = ')';
    word = std::string_view(buffer_.data(), length);
    return true;
  }
  word = std::string_view(p_ + start, end - start);
  return true;
}

}  // namespace qx::scan
