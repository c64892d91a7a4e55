#include "output/line_wrap.h"

#include <algorithm>
#include <string>

#include "output/engine.h"

namespace qx::output {

namespace {
// A word shorter than this is moved whole to the end of the piece it was cut from.
constexpr std::size_t kMaxCompletion = 15;
// Characters taken before looking for the end of the word.
constexpr int kWrapMargin = 16;
}  // namespace

int wrapRow(std::string_view text, int width, OutputPort& port) {
  // Very narrow pages would otherwise take nothing per piece and never end.
  const std::size_t pieceLength = static_cast<std::size_t>(std::max(1, width - kWrapMargin));
  const std::size_t textColumns = static_cast<std::size_t>(std::max(0, width - 1));
  int count = 1;
  std::string line;
  std::string_view rest = text;
  while (!rest.empty()) {
    std::string_view piece = rest.substr(0, pieceLength);
    rest.remove_prefix(piece.size());
    // Only a word shorter than the completion limit matters: look no further than that.
    std::size_t wordLength =
        std::min(rest.substr(0, kMaxCompletion).find_first_of(kWrapDelimiters), rest.size());
    if (wordLength < kMaxCompletion) {
      piece = std::string_view(piece.data(), piece.size() + wordLength);
      rest.remove_prefix(wordLength);
    }
    line.assign(piece);
    if (line.size() < textColumns) line.append(textColumns - line.size(), ' ');
    line += '|';
    port.writeLine(line);
    ++count;
  }
  return count;
}

}  // namespace qx::output
