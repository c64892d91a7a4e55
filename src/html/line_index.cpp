/*
 * Turns the model's positions into a lookup from file and line to symbols and diagnostics. The
 * constructor flattens each kind into pairs of position and index, and build packs them per file
 * into one array of items and one of offsets. The queries return views into those arrays, so a
 * span must not outlive the index.
 */
#include "html/line_index.h"

#include <algorithm>
#include <utility>

namespace qx::html {

using Pairs = std::vector<std::pair<xref::Position, std::uint32_t>>;

std::span<const std::uint32_t> LineIndex::ByLine::at(std::uint32_t line) const {
  // Offsets stop after the last line that has an item, so later lines, and files without items,
  // give an empty span.
  if (line + 1 >= starts.size()) return {};
  return {items.data() + starts[line], items.data() + starts[line + 1]};
}

std::vector<LineIndex::ByLine> LineIndex::build(std::size_t files, const Pairs& pairs) {
  std::vector<ByLine> byFile(files);
  // Counted, then placed: pairs arrive in item order, so each line's items keep that order.
  for (const auto& [at, item] : pairs) {
    if (at.file >= files) continue;
    auto& starts = byFile[at.file].starts;
    if (starts.size() < at.line + 2) starts.resize(at.line + 2, 0);
    ++starts[at.line + 1];
  }
  for (auto& f : byFile) {
    for (std::size_t i = 1; i < f.starts.size(); ++i) f.starts[i] += f.starts[i - 1];
    f.items.resize(f.starts.empty() ? 0 : f.starts.back());
  }
  // Write cursors are copies, because placing advances them while starts must keep each line's
  // beginning.
  std::vector<std::vector<std::uint32_t>> next(files);
  for (std::size_t i = 0; i < files; ++i)
    next[i].assign(byFile[i].starts.begin(), byFile[i].starts.end());
  for (const auto& [at, item] : pairs) {
    if (at.file >= files) continue;
    auto& slot = next[at.file][at.line];
    byFile[at.file].items[slot++] = item;
  }
  return byFile;
}

LineIndex::LineIndex(const xref::CrossReference& xref) {
  Pairs pairs;
  for (std::uint32_t s = 0; s < xref.symbols.size(); ++s) {
    const xref::Symbol& symbol = xref.symbols[s];
    const std::size_t first = pairs.size();
    for (const auto& at : symbol.definitions) pairs.emplace_back(at, s);
    for (const auto& at : symbol.uses) pairs.emplace_back(at, s);
    // One entry for each line the symbol stands on (the uses mostly come in order already).
    const auto byPlace = [](const auto& a, const auto& b) {
      return a.first.file != b.first.file ? a.first.file < b.first.file
                                          : a.first.line < b.first.line;
    };
    // Taken after the appends, which may reallocate. Sorting only this symbol's tail keeps the
    // pairs in symbol order, and brings equal ones together for unique.
    const auto begin = pairs.begin() + static_cast<std::ptrdiff_t>(first);
    if (!std::is_sorted(begin, pairs.end(), byPlace)) std::sort(begin, pairs.end(), byPlace);
    pairs.erase(std::unique(pairs.begin() + static_cast<std::ptrdiff_t>(first), pairs.end()),
                pairs.end());
  }
  symbols_ = build(xref.files.size(), pairs);
  pairs.clear();
  for (std::uint32_t d = 0; d < xref.diagnostics.size(); ++d)
    pairs.emplace_back(xref.diagnostics[d].at, d);
  diagnostics_ = build(xref.files.size(), pairs);
}

std::span<const std::uint32_t> LineIndex::symbolsAt(xref::Position at) const {
  return at.file < symbols_.size() ? symbols_[at.file].at(at.line) : std::span<const std::uint32_t>{};
}

std::span<const std::uint32_t> LineIndex::diagnosticsAt(xref::Position at) const {
  return at.file < diagnostics_.size() ? diagnostics_[at.file].at(at.line)
                                       : std::span<const std::uint32_t>{};
}

}  // namespace qx::html
