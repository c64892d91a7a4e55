#include "xref/cross_reference.h"

namespace qx::xref {

namespace {

void putNumber(std::vector<std::uint8_t>& out, std::uint32_t n) {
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

// A position in the same file at or after the one before is its distance, doubled; any other
// (and a distance too large to double) is its file, doubled plus one, and its line.
void PositionList::push_back(Position p) {
  if (p.file < last_.file || (p.file == last_.file && p.line < last_.line)) inOrder_ = false;
  if (p.file == last_.file && p.line >= last_.line && p.line - last_.line < (1u << 31)) {
    putNumber(bytes_, (p.line - last_.line) << 1);
  } else {
    putNumber(bytes_, (p.file << 1) | 1);
    putNumber(bytes_, p.line);
  }
  last_ = p;
  ++size_;
}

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
