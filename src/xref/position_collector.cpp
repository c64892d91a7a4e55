#include "xref/position_collector.h"

#include <algorithm>

namespace qx::xref {

void PositionCollector::beginSegment(std::uint32_t passLine, const Open& open) {
  // A file that ends with no line of its own leaves an empty segment: the next one replaces it.
  if (!segments_.empty() && segments_.back().firstPassLine == passLine + 1) segments_.pop_back();
  segments_.push_back({passLine + 1, open.file, open.offset});
}

void PositionCollector::fileOpened(std::string_view dosName, long passLine) {
  const auto at = static_cast<std::uint32_t>(passLine);
  Inclusion from;
  if (!open_.empty()) from = {static_cast<int>(open_.back().file), at - open_.back().offset};
  dosNames_.emplace_back(dosName);
  inclusions_.push_back(from);
  open_.push_back({static_cast<std::uint32_t>(dosNames_.size() - 1), at, at});
  beginSegment(at, open_.back());
}

void PositionCollector::fileEnded(long passLine) {
  if (open_.empty()) return;
  const auto at = static_cast<std::uint32_t>(passLine);
  // The lines of the include and of every file it included in turn.
  const std::uint32_t childLines = at - open_.back().openedAt;
  open_.pop_back();
  if (open_.empty()) return;
  // The including file goes on where it was: those lines are not its own.
  open_.back().offset += childLines;
  beginSegment(at, open_.back());
}

PositionCollector::Place PositionCollector::place(std::uint32_t passLine) const {
  auto it = std::upper_bound(segments_.begin(), segments_.end(), passLine,
                             [](std::uint32_t l, const FileSegment& s) { return l < s.firstPassLine; });
  if (it == segments_.begin()) return {0, passLine};
  --it;
  return {it->file, passLine - it->offset};
}

}  // namespace qx::xref
