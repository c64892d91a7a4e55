#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a completed run knows of where each name stands: the files read, every symbol with its
// definitions and uses, the branches and the diagnostics. The where-used outputs (JSON, tags,
// compiler-style messages, the hypertext pages) are written from this alone.
namespace qx::xref {

// A physical line of a file read: `file` indexes CrossReference::files (0 is the main source),
// `line` counts from 1 within that file.
struct Position {
  std::uint32_t file = 0;
  std::uint32_t line = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

// Read only with range-for, size() and empty(), so that it may become a compact list.
using PositionList = std::vector<Position>;

struct SourceFile {
  std::string dosName;               // as the listing names it (PART2.INC)
  std::string hostPath;              // the file opened, absolute
  int includedFrom = -1;             // the including file's index; -1 for the main source
  std::uint32_t includedAtLine = 0;  // the $INCLUDE's physical line in that file
};

enum class SymbolKind { lineNumber, label, sub, function, defFn, constant, variable };

struct Symbol {
  std::string name;     // upper case, as the listing files it: labels without the colon,
                        // line numbers as digits, variables with their suffix
  std::string written;  // as first written at a definition (or first use): for tags
  SymbolKind kind = SymbolKind::variable;
  PositionList definitions;
  PositionList uses;
};

enum class BranchKeyword {
  gotoKeyword,
  gosubKeyword,
  returnKeyword,
  resumeKeyword,
  restoreKeyword,
  runKeyword
};

struct Branch {
  Position at;
  BranchKeyword keyword = BranchKeyword::gotoKeyword;
  std::vector<std::string> targets;  // upper case, as Symbol::name
};

enum class Severity { error, warning, note };

struct Diagnostic {
  Severity severity = Severity::note;
  std::string code;  // undefined-target, duplicate-definition, ...
  Position at;
  std::string message;  // GOTO 1200: no line 1200 in the files read
};

struct CrossReference {
  std::string program;  // the main source's DOS name
  std::vector<SourceFile> files;
  std::vector<Symbol> symbols;          // sorted by name, then kind
  std::vector<Branch> branches;         // in source order
  std::vector<Diagnostic> diagnostics;  // by file, then line
};

// The names the JSON output and the pages use: "line-number", "GOSUB", "error".
std::string_view kindName(SymbolKind kind);
std::string_view keywordName(BranchKeyword keyword);
std::string_view severityName(Severity severity);

}  // namespace qx::xref
