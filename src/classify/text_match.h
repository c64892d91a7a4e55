#pragma once

#include <string_view>

#include "scan/basic_text.h"

namespace qx::classify {

// Whether the text's first characters, upper-cased, equal the (upper-case) prefix.
inline bool beginsUpper(std::string_view text, std::string_view upperPrefix) {
  if (text.size() < upperPrefix.size()) return false;
  for (size_t i = 0; i < upperPrefix.size(); ++i)
    if (scan::upperChar(text[i]) != upperPrefix[i]) return false;
  return true;
}

// Whether the text's first characters, lower-cased, equal the (lower-case) prefix.
inline bool beginsLower(std::string_view text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (size_t i = 0; i < lowerPrefix.size(); ++i)
    if (scan::lowerChar(text[i]) != lowerPrefix[i]) return false;
  return true;
}

inline bool equalsUpper(std::string_view text, std::string_view upper) {
  return text.size() == upper.size() && beginsUpper(text, upper);
}

}  // namespace qx::classify
