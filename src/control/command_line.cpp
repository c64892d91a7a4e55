/*
 * Walks the command tail word by word, split at spaces, until a word begins with the key.
 */
#include "control/command_line.h"

#include "text/text_helpers.h"

namespace qx::control {

std::string scanCommandLine(std::string_view tail) {
  constexpr std::string_view kKey = "/n=";  // lower-case n only
  for (;;) {
    tail = text::trimLeft(tail);
    if (tail.empty()) return {};
    // Without a further space, find gives npos and the word runs to the end.
    std::string_view word = tail.substr(0, tail.find(' '));
    if (word.substr(0, kKey.size()) == kKey) {
      while (word.substr(0, kKey.size()) == kKey) word.remove_prefix(kKey.size());
      return std::string(word);
    }
    while (tail.substr(0, word.size()) == word) tail.remove_prefix(word.size());
  }
}

}  // namespace qx::control
