#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "xref/cross_reference.h"

namespace qx::html {

// For each physical line of each file, the symbols defined or used on it and the diagnostics
// that point at it: the pages look these up line by line.
class LineIndex {
 public:
  explicit LineIndex(const xref::CrossReference& xref);

  // Indexes into CrossReference::symbols, each once, in the symbols' order.
  std::span<const std::uint32_t> symbolsAt(xref::Position at) const;
  // Indexes into CrossReference::diagnostics, in their order.
  std::span<const std::uint32_t> diagnosticsAt(xref::Position at) const;

 private:
  // One file's items by line: items[starts[n] .. starts[n+1]) are line n's.
  struct ByLine {
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> items;
    std::span<const std::uint32_t> at(std::uint32_t line) const;
  };
  static std::vector<ByLine> build(std::size_t files,
                                   const std::vector<std::pair<xref::Position, std::uint32_t>>& pairs);

  std::vector<ByLine> symbols_, diagnostics_;
};

}  // namespace qx::html
