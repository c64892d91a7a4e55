#pragma once

#include <string>
#include <string_view>

// Text functions of the first pass. They are pure: the progress rows that accompany them are
// shown by the callers (see progress.h), so they can be tested without a screen.
namespace qx::scan {

// Without its leading blanks (code 32 only).
std::string_view trimLeft(std::string_view text);
// Without its leading blanks and without every trailing blank and "=", in any mix.
std::string_view trimBoth(std::string_view text);
// The first occurrence at or after `from`, or npos.
size_t findText(std::string_view text, std::string_view search, size_t from = 0);
// Every occurrence replaced, scanning left to right; the search goes on after the inserted
// replacement, so it is never searched again.
std::string replaceAll(std::string_view text, std::string_view search,
                       std::string_view replacement);
// Empty, or blanks only.
bool isBlank(std::string_view text);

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
