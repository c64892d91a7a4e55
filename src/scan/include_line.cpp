#include "scan/include_line.h"

#include "classify/text_match.h"
#include "scan/text_helpers.h"

namespace qx::scan {

namespace {

constexpr std::string_view kKeyword = "$INCLUDE";

// Position of the keyword in the upper-cased text, without building the upper-cased copy.
size_t findKeyword(std::string_view text) {
  for (size_t at = text.find('$'); at != std::string_view::npos; at = text.find('$', at + 1))
    if (classify::beginsUpper(text.substr(at), kKeyword)) return at;
  return std::string_view::npos;
}

}  // namespace

bool mentionsInclude(std::string_view text) {
  // Most lines hold a "$" (string names): the byte after it rules out nearly all of them.
  for (size_t at = text.find('$'); at != std::string_view::npos; at = text.find('$', at + 1))
    if (at + 1 < text.size() && (text[at + 1] | 0x20) == 'i' &&
        classify::beginsUpper(text.substr(at), kKeyword))
      return true;
  return false;
}

std::optional<std::string> includeTail(std::string_view lineCopy, Progress& progress) {
  size_t at = findKeyword(lineCopy);
  if (at == std::string_view::npos || at + kKeyword.size() >= lineCopy.size()) return std::nullopt;
  progress.workingRow(kWorkingTrimBoth);
  std::string_view text = trimBoth(lineCopy);
  if (!classify::beginsUpper(text, kKeyword)) return std::nullopt;
  return std::string(text.substr(kKeyword.size()));
}

std::string includeFileName(std::string_view tail, Progress& progress) {
  progress.workingRow(kWorkingTrimBoth);
  std::string_view text = trimBoth(tail);
  if (!text.empty() && text[0] == '"') {
    text.remove_prefix(1);
    text = text.substr(0, text.find('"'));
  } else {
    text = text.substr(0, text.find_first_of(" '"));
  }
  progress.workingRow(kWorkingTrimLeft);
  return std::string(trimLeft(text));
}

}  // namespace qx::scan
