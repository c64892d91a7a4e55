/*
 * Packs each record's pass lines into bytes as distances while they are noted, and gets them back
 * by summing from zero.
 */
#include "xref/symbol_table.h"

namespace qx::xref {

void SymbolTable::note(std::string_view record, std::string_view written, std::uint32_t passLine) {
  auto it = index_.find(record);
  if (it == index_.end()) {
    Entry& e = entries_.emplace_back();
    e.record.assign(record);
    e.written.assign(written.empty() ? record : written);
    // The key must view the entry's own copy, as the caller's text may not outlive the call.
    it = index_.emplace(std::string_view(e.record), static_cast<std::uint32_t>(entries_.size() - 1))
             .first;
  }
  Entry& e = entries_[it->second];
  std::uint32_t delta = passLine - e.lastLine;
  // Low seven bits go first: 300 becomes 0xAC 0x02, and a repeat on the same line one zero byte.
  while (delta >= 0x80) {
    e.lineDeltas.push_back(static_cast<std::uint8_t>(delta | 0x80));
    delta >>= 7;
  }
  e.lineDeltas.push_back(static_cast<std::uint8_t>(delta));
  e.lastLine = passLine;
  ++e.count;
}

std::vector<std::uint32_t> SymbolTable::lines(const Entry& e) {
  std::vector<std::uint32_t> out;
  out.reserve(e.count);
  std::uint32_t line = 0, delta = 0;
  int shift = 0;
  for (std::uint8_t b : e.lineDeltas) {
    delta |= std::uint32_t{b & 0x7Fu} << shift;
    if (b & 0x80) {
      shift += 7;
      continue;
    }
    line += delta;
    out.push_back(line);
    delta = 0;
    shift = 0;
  }
  return out;
}

const SymbolTable::Entry* SymbolTable::find(std::string_view record) const {
  auto it = index_.find(record);
  // Later notes add entries without moving this one, so the pointer stays valid.
  return it == index_.end() ? nullptr : &entries_[it->second];
}

}  // namespace qx::xref
