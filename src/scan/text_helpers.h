#pragma once

#include <string>
#include <string_view>

// Text functions of the first pass. They are pure: the progress rows that accompany them are
// shown by the callers (see progress.h), so they can be tested without a screen.
namespace qx::scan {

// Without its leading blanks (code 32 only). Inline, as the next two: they run for every
// statement.
inline std::string_view trimLeft(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i == text.size() ? std::string_view{} : text.substr(i);
}
// Without its leading blanks and without every trailing blank and "=", in any mix.
inline std::string_view trimBoth(std::string_view text) {
  text = trimLeft(text);
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '=')) --end;
  return end == 0 ? std::string_view{} : text.substr(0, end);
}
// The first occurrence at or after `from`, or npos.
size_t findText(std::string_view text, std::string_view search, size_t from = 0);
// Every occurrence replaced, scanning left to right; the search goes on after the inserted
// replacement, so it is never searched again.
std::string replaceAll(std::string_view text, std::string_view search,
                       std::string_view replacement);
// Empty, or blanks only.
inline bool isBlank(std::string_view text) {
  for (char c : text)
    if (c != ' ') return false;
  return true;
}

// The next occurrence of a character at or after a position that only grows, found once:
// the scans of a line stay linear however many quotes, colons or apostrophes it holds.
class NextOf {
 public:
  NextOf(std::string_view text, char c) : text_(text), c_(c) {}
  size_t at(size_t from) {
    if (!known_ || (found_ != std::string_view::npos && found_ < from)) {
      found_ = text_.find(c_, from);
      known_ = true;
    }
    return found_;
  }

 private:
  std::string_view text_;
  char c_;
  size_t found_ = std::string_view::npos;
  bool known_ = false;
};

}  // namespace qx::scan
