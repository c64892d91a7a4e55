#include "xref/position_collector.h"

#include <algorithm>

#include "xref/analysis.h"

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

bool PositionCollector::keepsWritten(std::string_view r) {
  // The first letter rules out nearly every record before a comparison.
  switch (r.empty() ? 0 : r.front()) {
    case 'L':
      return r.starts_with("LABEL (");
    case 'S':
      return r.starts_with("SUB ");
    case 'F':
      return r.starts_with("FUNCTION ");
    case 'D':
      return r.starts_with("DEF FN");
    default:
      return false;
  }
}

void PositionCollector::record(std::string_view upperText, long passLine) {
  const auto line = static_cast<std::uint32_t>(passLine);
  std::uint32_t delta = line - lastLine_;
  while (delta >= 0x80) {
    lines_.push_back(static_cast<std::uint8_t>(delta | 0x80));
    delta >>= 7;
  }
  lines_.push_back(static_cast<std::uint8_t>(delta));
  lastLine_ = line;
  ++count_;
  if (keepsWritten(upperText)) [[unlikely]] {
    // The name's bytes in the cell, when the cell is the record in its own case.
    const ParsedRecord p = parseRecord(upperText);
    std::string_view name = p.name;
    if (lastCell_.size() == upperText.size()) name = std::string_view(lastCell_).substr(p.nameAt, p.name.size());
    written_.append(name);
    written_.push_back('\0');
  }
  lastCell_.clear();
}

std::uint32_t PositionCollector::Reader::nextLine() {
  std::uint32_t delta = 0;
  int shift = 0;
  while (at_ < c_.lines_.size()) {
    const std::uint8_t b = c_.lines_[at_++];
    delta |= std::uint32_t{b & 0x7Fu} << shift;
    if (!(b & 0x80)) break;
    shift += 7;
  }
  line_ += delta;
  return line_;
}

std::string_view PositionCollector::Reader::nextWritten() {
  if (writtenAt_ >= c_.written_.size()) return {};
  const size_t end = c_.written_.find('\0', writtenAt_);
  const std::string_view name(c_.written_.data() + writtenAt_, end - writtenAt_);
  writtenAt_ = end + 1;
  return name;
}

PositionCollector::Place PositionCollector::place(std::uint32_t passLine) const {
  auto it = std::upper_bound(segments_.begin(), segments_.end(), passLine,
                             [](std::uint32_t l, const FileSegment& s) { return l < s.firstPassLine; });
  if (it == segments_.begin()) return {0, passLine};
  --it;
  return {it->file, passLine - it->offset};
}

}  // namespace qx::xref
