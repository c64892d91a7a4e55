#include "scan/include_line.h"

#include "text/byte_sweeps.h"
#include "text/text_helpers.h"
#include "text/text_match.h"

namespace qx::scan {

namespace {

constexpr std::string_view kKeyword = "$INCLUDE";

// Position of the keyword in the upper-cased text, without building the upper-cased copy.
size_t findKeyword(std::string_view text) {
  for (size_t at = text.find('$'); at != std::string_view::npos; at = text.find('$', at + 1))
    if (text::beginsUpper(text.substr(at), kKeyword)) return at;
  return std::string_view::npos;
}

}  // namespace

bool mentionsInclude(std::string_view text) {
  // Most lines hold a "$" (string names): the byte after it rules out nearly all of them.
  for (size_t at = text.find('$'); at != std::string_view::npos; at = text.find('$', at + 1))
    if (at + 1 < text.size() && (text[at + 1] | 0x20) == 'i' &&
        text::beginsUpper(text.substr(at), kKeyword))
      return true;
  return false;
}

bool mayMentionInclude(std::string_view text) {
  const char* p = text.data();
  const size_t n = text.size();
#if defined(__GNUC__)
  if (n >= 17) {
    using text::detail::Bytes;
    // A block and the block one byte on, both within the text; the last pair ends with it.
    auto found = [p](size_t i) {
      const Bytes dollar = (Bytes)(text::detail::load(p + i) == '$');
      const Bytes letter = (Bytes)((text::detail::load(p + i + 1) | 0x20) == 'i');
      return text::detail::any(dollar & letter);
    };
    for (size_t i = 0; i + 17 < n; i += 16)
      if (found(i)) return true;
    return found(n - 17);
  }
#endif
  for (size_t i = 0; i + 1 < n; ++i)
    if (p[i] == '$' && (p[i + 1] | 0x20) == 'i') return true;
  return false;
}

std::optional<std::string> includeTail(std::string_view lineCopy, Progress& progress) {
  size_t at = findKeyword(lineCopy);
  if (at == std::string_view::npos || at + kKeyword.size() >= lineCopy.size()) return std::nullopt;
  progress.workingRow(kWorkingTrimBoth);
  std::string_view text = text::trimBoth(lineCopy);
  if (!text::beginsUpper(text, kKeyword)) return std::nullopt;
  return std::string(text.substr(kKeyword.size()));
}

std::string includeFileName(std::string_view tail, Progress& progress) {
  progress.workingRow(kWorkingTrimBoth);
  std::string_view text = text::trimBoth(tail);
  if (!text.empty() && text[0] == '"') {
    text.remove_prefix(1);
    text = text.substr(0, text.find('"'));
  } else {
    text = text.substr(0, text.find_first_of(" '"));
  }
  progress.workingRow(kWorkingTrimLeft);
  return std::string(text::trimLeft(text));
}

}  // namespace qx::scan
