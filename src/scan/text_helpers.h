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

}  // namespace qx::scan
