#pragma once

#include <cstddef>
#include <string_view>

// Whole-line tests, sixteen bytes at a step: nearly every line passes them with nothing found.
namespace qx::scan {

// A code below 32, or 127 and up.
bool hasControlOrHigh(std::string_view text);
// The first blank at or after `from` that an upper-case G, C or R follows (where every branch
// keyword of a line begins), or npos.
size_t findBlankThenGcr(std::string_view text, size_t from = 0);

}  // namespace qx::scan
