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

#include "text/text_helpers.h"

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
  text::NextOf colon_, quote_;
  size_t start_ = 0;
  size_t from_ = 0;
  bool done_ = false;
};

// The words of a statement whose literals are masked, as the punctuation makes them: "(" and
// "[" end a word and add "()" to it, the blank, ")" and the separators (# * + , - . / : ; < = >
// ? @ \ ] ^ _ ` { | } ~) end it, but for a "#" or "@" that ends a name (typeSuffixKept). An
// opening with no word before it makes no word ("()" would record nothing).
// The statement's bytes are told 64 at a step, sixteen at a time; as it goes, the cursor writes
// the statement upper-cased into `upper` (the code page's letters from 128 up too), at least as
// far as the end of each word it gives. The statement must be followed by kPadding readable
// bytes (of any value), and `upper` must have room for the statement and kPadding bytes more;
// the words it gives have as many bytes after them.
class WordCursor {
 public:
  static constexpr size_t kPadding = 16;

  WordCursor(std::string_view statement, std::string& buffer, char* upper)
      : p_(statement.data()), n_(statement.size()), buffer_(buffer), upper_(upper) {
    if (n_ != 0) words_ = wordBytesAt(0);
  }
  // The next word: a view into the statement, or into the buffer for one that gains "()".
  bool next(std::string_view& word);

  // Where the word last given begins in the statement (its "()" aside).
  size_t start() const { return start_; }

 private:
  // Bit i set: byte from + i is a word byte and lies within the statement. Upper-cases the
  // same bytes.
  std::uint64_t wordBytesAt(size_t from) const;
  // Bit i: byte at + i is a word byte, unless it is a "#" or "@". Sets bit i of `marks` for a
  // "#" or "@" (the bits above the statement are of no use), and `accents` if an accented
  // letter is among the bytes.
  std::uint32_t sixteenAt(size_t at, std::uint32_t& marks, bool& accents) const;
  // For a step of `length` bytes with rare bytes: upper-cases its accented letters by the
  // table, and gives the bits of its "#" and "@" (`marks`) that are word bytes.
  std::uint64_t rareBytes(size_t from, size_t length, std::uint64_t marks, bool accents) const;

  const char* p_;
  size_t n_;
  std::string& buffer_;
  char* upper_;
  size_t base_ = 0;          // the 64-byte step words_ describes
  std::uint64_t words_ = 0;  // its word bytes not yet given out
  size_t start_ = 0;
};

inline bool StatementCursor::next(std::string_view& statement) {
  if (done_) return false;
  const size_t last = line_.size() - 1;
  for (;;) {
    const size_t c = colon_.at(from_);
    if (c == std::string_view::npos) break;
    const size_t q = quote_.at(from_);
    if (q != std::string_view::npos && q < c) {
      const size_t close = text::findByte(line_, '"', q + 1);
      if (close == std::string_view::npos || close >= last) break;
      from_ = close + 1;
      continue;
    }
    if (c >= last) break;
    statement = line_.substr(start_, c - start_);
    start_ = from_ = c + 1;
    return true;
  }
  statement = line_.substr(start_);
  done_ = true;
  return true;
}

// Whether the "#" or "@" at `at` is kept as a type suffix: the run of ASCII letters and digits
// just before it (and before any "#" or "@" just before it) is not empty and begins with a
// letter, and no letter or digit follows it. So "Sum#", "A##" and "&H1F#" keep theirs, while
// "1#", "1A#" and "PRINT#1" do not.
bool typeSuffixKept(std::string_view statement, size_t at);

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

inline std::uint32_t WordCursor::sixteenAt(size_t at, std::uint32_t& marks, bool& accents) const {
  const char* p = p_ + at;
#if defined(__GNUC__)
  // The bytes that are no word bytes are the blank, 35 and 40-47, 58-64, 91-96 and 123-126.
  using Bytes = unsigned char __attribute__((vector_size(16)));
  Bytes v;
  std::memcpy(&v, p, sizeof v);
  // A byte in [lo, lo + count): moved so that the range begins at -128, one signed compare
  // (SSE2 has no unsigned one).
  using Signed = signed char __attribute__((vector_size(16)));
  auto within = [&v](int lo, int count) {
    return (Bytes)((Signed)(v - static_cast<unsigned char>(lo + 128)) <
                   static_cast<signed char>(count - 128));
  };
  const Bytes up = v ^ (within('a', 26) & 32);
  std::memcpy(upper_ + at, &up, sizeof up);
  // The code page's lower-case letters lie in 129-164 (the scan leaves none but in tests);
  // "#" and "@" are word bytes only where they end a name.
  const Bytes accented = within(129, 36);
  const Bytes suffixes = (Bytes)(v == '#') | (Bytes)(v == '@');
  const Bytes words =
      (Bytes) ~((v == ' ') | (v == 35) | within(40, 8) | within(58, 7) | within(91, 6) |
                within(123, 4));
#if defined(__SSE2__)
  accents |= _mm_movemask_epi8(reinterpret_cast<__m128i>(accented)) != 0;
  marks = static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(suffixes)));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(words)));
#else
  // The top bit of each byte, gathered into the top byte by one multiply per half.
  constexpr std::uint64_t kTops = 0x8080808080808080ull, kGather = 0x0002040810204081ull;
  auto gather = [&](Bytes b) {
    std::uint64_t halves[2];
    std::memcpy(halves, &b, sizeof halves);
    return static_cast<std::uint32_t>(((halves[0] & kTops) * kGather) >> 56) |
           static_cast<std::uint32_t>(((halves[1] & kTops) * kGather) >> 56) << 8;
  };
  accents |= gather(accented) != 0;
  marks = gather(suffixes);
  return gather(words);
#endif
#else
  std::uint32_t bits = 0;
  marks = 0;
  for (size_t i = 0; i < 16; ++i) {
    bits |= std::uint32_t{detail::isWordByte(static_cast<unsigned char>(p[i]))} << i;
    marks |= std::uint32_t{p[i] == '#' || p[i] == '@'} << i;
    upper_[at + i] = p[i];
  }
  accents = true;
  return bits;
#endif
}

inline std::uint64_t WordCursor::wordBytesAt(size_t from) const {
  // Only the blocks that begin within the statement are read.
  const size_t left = n_ - from;
  bool accents = false;
  std::uint32_t m0 = 0, m1 = 0, m2 = 0, m3 = 0;
  std::uint64_t bits = sixteenAt(from, m0, accents);
  if (left > 16) {
    bits |= std::uint64_t{sixteenAt(from + 16, m1, accents)} << 16;
    if (left > 32) {
      bits |= std::uint64_t{sixteenAt(from + 32, m2, accents)} << 32;
      if (left > 48) bits |= std::uint64_t{sixteenAt(from + 48, m3, accents)} << 48;
    }
  }
  const std::uint64_t inside = left >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
  const std::uint64_t marks =
      (m0 | std::uint64_t{m1} << 16 | std::uint64_t{m2} << 32 | std::uint64_t{m3} << 48) & inside;
  if ((marks != 0) | accents) [[unlikely]]
    bits |= rareBytes(from, left < 64 ? left : 64, marks, accents);
  return bits & inside;
}

inline bool WordCursor::next(std::string_view& word) {
  while (words_ == 0) {
    base_ += 64;
    if (base_ >= n_) return false;
    words_ = wordBytesAt(base_);
  }
  const unsigned first = static_cast<unsigned>(std::countr_zero(words_));
  const size_t start = start_ = base_ + first;
  // The word's bytes are the run of set bits from `first`; the bits below it are spent.
  const std::uint64_t ends = ~words_ & (~std::uint64_t{0} << first);
  size_t end;
  if (ends != 0) {
    const unsigned last = static_cast<unsigned>(std::countr_zero(ends));
    end = base_ + last;
    words_ &= ~std::uint64_t{0} << last;
  } else {
    for (;;) {  // the word reaches the step's end and goes on into the next
      base_ += 64;
      if (base_ >= n_) {
        end = n_;
        words_ = 0;
        break;
      }
      words_ = wordBytesAt(base_);
      if (~words_ != 0) {
        const unsigned last = static_cast<unsigned>(std::countr_zero(~words_));
        end = base_ + last;
        words_ &= ~std::uint64_t{0} << last;
        break;
      }
    }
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
