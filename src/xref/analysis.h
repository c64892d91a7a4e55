#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xref/cross_reference.h"
#include "xref/source_facts.h"

// The where-used analysis: the records of the pass with their places, and the facts read from
// the sources again, become the symbols, branches and diagnostics of a CrossReference.
namespace qx::xref {

class Analysis {
 public:
  // `files` in the order opened, the main source first.
  explicit Analysis(std::vector<SourceFile> files);

  // The facts of file `file` (read before its records: they place the parts of continued
  // lines).
  void facts(std::uint32_t file, FileFacts facts);
  // One record of the pass (upper case, as the work file has it), at the line it was played
  // on; `written` is the name of a definition as written, or empty.
  void record(std::string_view upper, std::string_view written, Position at);
  CrossReference finish();

 private:
  struct Named {
    std::string written;
    PositionList definitions, uses;
    SymbolKind kind = SymbolKind::variable;
  };
  using Names = std::unordered_map<std::string, Named>;
  struct Use {
    std::string name;
    Position at;
    bool call;  // CALL NAME; else FNNAME or a name in an expression
  };

  Position refine(std::string_view key, Position at);
  void branch(BranchKeyword keyword, std::string_view targets, Position at);
  void define(Names& names, SymbolKind kind, std::string_view name, std::string_view written,
              Position at);
  void applyFacts();
  void resolveUses();
  void diagnose(CrossReference& x);
  std::string where(Position p) const;

  std::vector<SourceFile> files_;
  std::vector<FileFacts> facts_;
  Names lines_, labels_, procedures_, constants_, variables_;
  std::vector<Branch> branches_;
  std::vector<Use> uses_;
  std::vector<Diagnostic> duplicates_;
  // The occurrences so far on the continued line being placed: (key, count).
  Position continuedAt_{~0u, 0};
  std::unordered_map<std::string, int> continuedSeen_;
};

// The record's item: what the analysis takes a record for.
enum class RecordForm {
  lineNumber,  // LINE# ( 10)
  label,       // LABEL (START:)
  branch,      // (GOTO 10, 20)
  sub,         // SUB NAME(...)
  function,    // FUNCTION NAME(...)
  defFn,       // DEF FNNAME(...) = ...
  call,        // CALL NAME(...)
  constant,    // %NAME
  name,        // a variable, or a function used in an expression
  other,       // END SUB, SHARED ..., metastatements
};

struct ParsedRecord {
  RecordForm form = RecordForm::other;
  std::string_view name;     // the symbol (or, for a branch, the target list)
  size_t nameAt = 0;         // where `name` begins in the record
  BranchKeyword keyword = BranchKeyword::gotoKeyword;
  bool skip = false;         // RESUME NEXT, RESUME 0
};

ParsedRecord parseRecord(std::string_view record);

}  // namespace qx::xref
