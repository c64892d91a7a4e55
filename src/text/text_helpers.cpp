#include "text/text_helpers.h"

namespace qx::text {

size_t findText(std::string_view text, std::string_view search, size_t from) {
  // Lines are full of blanks: a search text that begins with one is found by what follows it.
  if (search.size() > 1 && search[0] == ' ') {
    std::string_view tail = search.substr(1);
    for (size_t at = text.find(tail, from + 1); at != std::string_view::npos;
         at = text.find(tail, at + 1))
      if (text[at - 1] == ' ') return at - 1;
    return std::string_view::npos;
  }
  return text.find(search, from);
}

std::string replaceAll(std::string_view text, std::string_view search,
                       std::string_view replacement) {
  if (search.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (size_t at; (at = findText(text, search, from)) != std::string_view::npos;
       from = at + search.size()) {
    out.append(text, from, at - from);
    out.append(replacement);
  }
  out.append(text, from);
  return out;
}

}  // namespace qx::text
