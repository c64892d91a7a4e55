#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What the records of the pass do not tell and the source text does: line numbers after THEN
// and ELSE, RESTORE and RUN targets (plain numbers are never recorded), named constants being
// defined, the letters of DEFINT and its kind (ranges, not names), labels with a statement
// after them, and on which physical line each part of a continued logical line stands. Read
// from each file again once the run is complete, a physical line at a time.
namespace qx::xref {

enum class FactKind {
  thenBranch,     // a line number after THEN or ELSE: `name` is the target
  restoreBranch,  // RESTORE target
  runBranch,      // RUN target
  constantDef,    // %NAME = ...: `name` is %NAME
  typeLetter,     // a letter of a DEF type statement: `name` is the letter or range end
  labelDef,       // NAME: followed by a statement on the same line: `name` is NAME
  declaration,    // DECLARE SUB NAME or DECLARE FUNCTION NAME: `name` is NAME
};

struct Fact {
  FactKind kind;
  std::uint32_t line;  // the physical line the fact's text stands on
  std::uint32_t logicalEnd;  // the last physical line of its logical line (where its records are)
  std::string name;    // upper case
  std::string written;  // as written (for a constant or a label)
};

// A logical line continued over physical lines `first` to `last`, with their texts upper-cased.
struct ContinuedLine {
  std::uint32_t first = 0, last = 0;
  std::vector<std::string> texts;  // one for each physical line
};

struct FileFacts {
  std::vector<Fact> facts;
  std::vector<ContinuedLine> continued;  // in line order
};

class SourceFactsScanner {
 public:
  // The `number`-th physical line of the file (from 1, in order).
  void physicalLine(std::string_view line, std::uint32_t number);
  // The facts of the lines given so far; a continuation still pending is given up.
  FileFacts take();

 private:
  void logicalLine(std::string_view text, std::string_view written, std::uint32_t last);
  std::uint32_t lineAt(size_t offset) const;

  FileFacts out_;
  std::string pending_, pendingWritten_;
  std::vector<std::pair<size_t, std::uint32_t>> parts_;  // where each physical line begins
  std::vector<std::string> partTexts_;
  std::string upper_, code_;  // reused from line to line
};

// The facts of a file's lines, `next` giving each in turn (false at the end): read here and
// scanned in pieces of about `pieceBytes` on `scanners` threads beside this one (none: here,
// line by line). A piece begins only after a line that ends a logical one, so the facts are
// the same as one scanner's, in the same order, for any number of threads.
using NextLine = std::function<bool(std::string_view&)>;
FileFacts scanInPieces(const NextLine& next, unsigned scanners, size_t pieceBytes = 256 << 10);

}  // namespace qx::xref
