#include "xref/cross_reference.h"

#include <bit>
#include <cstring>

namespace qx::xref {

namespace {

// Seven bits to a byte, lowest first, the high bit set on each byte but the last: 300 becomes 0xAC
// 0x02.
void putNumber(CompactBytes& out, std::uint32_t n) {
  while (n >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(n | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(n));
}

std::uint32_t takeNumber(const std::uint8_t*& at, const std::uint8_t* end) {
  std::uint32_t n = 0;
  for (int shift = 0; at < end; shift += 7) {
    const std::uint8_t b = *at++;
    n |= std::uint32_t{b & 0x7Fu} << shift;
    if (!(b & 0x80)) break;
  }
  return n;
}

}  // namespace

// Called only at a size of 12 or a power of two from 16 up. The caller must then add a byte: at 12
// it is the size passing kLocal that makes raw_ count as an address.
void CompactBytes::grow() {
  // Twelve bytes move out to sixteen; a full power of two doubles.
  const std::uint32_t capacity = size_ == kLocal ? 16 : 2 * size_;
  auto* bigger = new std::uint8_t[kHeader + capacity];
  if (onHeap()) std::memcpy(bigger, heap(), kHeader);
  std::memcpy(bigger + kHeader, data(), size_);
  if (onHeap()) delete[] heap();
  setHeap(bigger);
}

void CompactBytes::release() {
  if (onHeap()) delete[] heap();
  size_ = 0;
}

void CompactBytes::copyFrom(const CompactBytes& o) {
  if (o.onHeap()) {
    // The capacity push_back will infer from the size: 20 bytes need room for 32.
    auto* copy = new std::uint8_t[kHeader + std::bit_ceil(o.size_)];
    std::memcpy(copy, o.heap(), kHeader + o.size_);
    setHeap(copy);
  } else {
    std::memcpy(raw_, o.raw_, o.size_);
  }
  size_ = o.size_;
}

void CompactBytes::takeFrom(CompactBytes& o) {
  std::memcpy(raw_, o.raw_, sizeof raw_);
  size_ = o.size_;
  // The block now has one owner; a size of 0 keeps the other's destructor from freeing it.
  o.size_ = 0;
}

bool operator==(const CompactBytes& a, const CompactBytes& b) {
  return a.size_ == b.size_ && std::memcmp(a.data(), b.data(), a.size_) == 0;
}

// A position in the same file at or after the one before is its distance, doubled; any other
// (and a distance too large to double) is its file, doubled plus one, and its line.
void ShortText::set(std::string_view s) {
  if (s.size() <= kLast) {
    std::memcpy(raw_, s.data(), s.size());
    raw_[kLast] = static_cast<std::uint8_t>(s.size());
    return;
  }
  // The address comes first, then the size; the mark in the last byte cannot be mistaken for a
  // length, which is at most 15 there.
  char* p = new char[s.size()];
  std::memcpy(p, s.data(), s.size());
  const auto n = static_cast<std::uint32_t>(s.size());
  std::memcpy(raw_, &p, sizeof p);
  std::memcpy(raw_ + sizeof p, &n, sizeof n);
  raw_[kLast] = kOnHeap;
}

// From empty, {0,5} is stored as 10, then {1,1} as 3 and 1, then {0,6} as 1 and 6, which also
// marks the list out of order.
void PositionList::push_back(Position p) {
  const Position before = last();
  if (p.file < before.file || (p.file == before.file && p.line < before.line)) outOfOrder_ = 1;
  if (p.file == before.file && p.line >= before.line && p.line - before.line < (1u << 31)) {
    putNumber(bytes_, (p.line - before.line) << 1);
  } else {
    putNumber(bytes_, (p.file << 1) | 1);
    putNumber(bytes_, p.line);
  }
  // Needed after each addition: a first move to the heap leaves the header unset, and last()
  // trusts it.
  if (std::uint8_t* header = bytes_.header()) std::memcpy(header, &p, sizeof p);
  ++size_;
}

Position PositionList::last() const {
  if (const std::uint8_t* header = bytes_.header()) {
    Position p;
    std::memcpy(&p, header, sizeof p);
    return p;
  }
  Position p;
  for (Position q : *this) p = q;
  return p;
}

// current_ still holds the position before, which a distance adds to; at_ stays at this one's
// first byte, since iterators compare by it.
void PositionList::const_iterator::decode() {
  if (at_ == end_) return;
  const std::uint8_t* p = at_;
  const std::uint32_t first = takeNumber(p, end_);
  if (first & 1) {
    current_.file = first >> 1;
    current_.line = takeNumber(p, end_);
  } else {
    current_.line += first >> 1;
  }
  next_ = p;
}

// The JSON output asks for kinds 0 to 6 by number, so a kind added to the enum needs room in its
// table too.
std::string_view kindName(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::lineNumber:
      return "line-number";
    case SymbolKind::label:
      return "label";
    case SymbolKind::sub:
      return "sub";
    case SymbolKind::function:
      return "function";
    case SymbolKind::defFn:
      return "def-fn";
    case SymbolKind::constant:
      return "constant";
    case SymbolKind::variable:
      return "variable";
  }
  return "variable";
}

std::string_view keywordName(BranchKeyword keyword) {
  switch (keyword) {
    case BranchKeyword::gotoKeyword:
      return "GOTO";
    case BranchKeyword::gosubKeyword:
      return "GOSUB";
    case BranchKeyword::returnKeyword:
      return "RETURN";
    case BranchKeyword::resumeKeyword:
      return "RESUME";
    case BranchKeyword::restoreKeyword:
      return "RESTORE";
    case BranchKeyword::runKeyword:
      return "RUN";
  }
  return "GOTO";
}

std::string_view severityName(Severity severity) {
  switch (severity) {
    case Severity::error:
      return "error";
    case Severity::warning:
      return "warning";
    case Severity::note:
      return "note";
  }
  return "note";
}

}  // namespace qx::xref
