#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Text of the source (code page 437 bytes) as HTML: every byte its PC glyph in UTF-8, and the
// characters that markup gives a meaning escaped, so a name or comment can never open a tag.
namespace qx::html {

// Stands in for the page being written where only its size is wanted: it counts what would
// be appended.
struct Measure {
  std::size_t size = 0;
  Measure& operator+=(std::string_view s) {
    size += s.size();
    return *this;
  }
  Measure& operator+=(char) {
    ++size;
    return *this;
  }
};

// Appends the bytes decoded and escaped; fit for element text and quoted attribute values.
// A TAB stays a TAB (the page keeps white space).
void appendText(std::string& out, std::string_view cp437);
void appendText(Measure& out, std::string_view cp437);

// A whole number in decimal, as every line's id and link writes one.
inline void appendNumber(std::string& out, std::uint32_t n) {
  char digits[10];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}
inline void appendNumber(Measure& out, std::uint32_t n) {
  std::size_t size = 1;
  for (; n >= 10; n /= 10) ++size;
  out.size += size;
}

// An id (and URL fragment) for a name: letters and digits as they are, every other byte as
// "_" and two hex digits, so distinct names keep distinct ids and none needs escaping.
void appendIdPart(std::string& out, std::string_view name);

// A file name for a DOS name: letters, digits, '.', '-' kept, anything else '_'.
std::string safeFileName(std::string_view dosName);

}  // namespace qx::html
