#include "scan/statement_scan.h"

#include <array>
#include <cstring>

namespace qx::scan {

namespace {

constexpr size_t npos = std::string_view::npos;

// The separators: # * + , - . / : ; < = > ? @ [ \ ] ^ _ ` { | } ~ (codes 35, 42-47, 58-64,
// 91-96, 123-126).
constexpr bool isSeparator(int c) {
  return c == 35 || (c >= 42 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
         (c >= 123 && c <= 126);
}

enum ByteKind : unsigned char { kWordByte, kEndsWord, kOpensWord };

constexpr auto kByteKinds = [] {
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

unsigned char kindOf(char c) {
  return kByteKinds[static_cast<unsigned char>(c)];
}

}  // namespace

bool StatementCursor::next(std::string_view& statement) {
  if (done_) return false;
  const size_t last = line_.size() - 1;
  for (;;) {
    const size_t c = colon_.at(from_);
    if (c == npos) break;
    const size_t q = quote_.at(from_);
    if (q != npos && q < c) {
      const size_t close = line_.find('"', q + 1);
      if (close == npos || close >= last) break;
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

bool WordCursor::next(std::string_view& word) {
  const char* p = text_.data();
  const size_t n = text_.size();
  size_t i = at_;
  for (;;) {
    while (i < n && kindOf(p[i]) == kEndsWord) ++i;
    if (i == n) {
      at_ = n;
      return false;
    }
    const size_t start = i;
    while (i < n && kindOf(p[i]) == kWordByte) ++i;
    if (i < n && kindOf(p[i]) == kOpensWord) {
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
}

}  // namespace qx::scan
