#pragma once

#include <string_view>

#include "text/basic_text.h"

namespace qx::text {

// Whether the text's first characters, upper-cased, equal the (upper-case) prefix.
inline bool beginsUpper(std::string_view text, std::string_view upperPrefix) {
  if (text.size() < upperPrefix.size()) return false;
  for (size_t i = 0; i < upperPrefix.size(); ++i) {
    auto u = static_cast<unsigned char>(text[i]);
    // Plain letters here; only the accented ones need the table.
    const char c = u >= 'a' && u <= 'z' ? static_cast<char>(u - 32)
                   : u >= 128           ? text::upperChar(text[i])
                                        : text[i];
    if (c != upperPrefix[i]) return false;
  }
  return true;
}

// Whether the text's first characters, lower-cased, equal the (lower-case) prefix.
inline bool beginsLower(std::string_view text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (size_t i = 0; i < lowerPrefix.size(); ++i) {
    auto u = static_cast<unsigned char>(text[i]);
    const char c = u >= 'A' && u <= 'Z' ? static_cast<char>(u + 32)
                   : u >= 128           ? text::lowerChar(text[i])
                                        : text[i];
    if (c != lowerPrefix[i]) return false;
  }
  return true;
}

inline bool equalsUpper(std::string_view text, std::string_view upper) {
  return text.size() == upper.size() && beginsUpper(text, upper);
}

}  // namespace qx::text
