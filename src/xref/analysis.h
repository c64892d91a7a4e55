#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

  // The facts of file `file`, before or after its records (they are used at finish).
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
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Names = std::unordered_map<std::string, Named, Hash, std::equal_to<>>;
  // The entry of a name, made when new; looked up without a copy of the name.
  static Named& entry(Names& names, std::string_view name);
  struct Use {
    std::string name;
    Position at;
    bool call;  // CALL NAME; else FNNAME or a name in an expression
  };

  const ContinuedLine* continuedEndingAt(Position at) const;
  Position placed(std::string_view key, Position at, int k) const;
  void placeList(PositionList& list, std::string_view key) const;
  void placeContinuedLines();
  void branch(BranchKeyword keyword, std::string_view targets, Position at);
  void define(Names& names, SymbolKind kind, std::string_view name, std::string_view written,
              Position at);
  void applyFacts();
  // Takes the occurrences at the facts' lines out of the names' uses; `taken` is told each
  // name and position taken out.
  struct Removal {
    Position at, alternative;
  };
  template <class Taken>
  void takeOut(Names& names, std::unordered_map<std::string, std::vector<Removal>>& removals,
               Taken&& taken);
  void resolveUses();
  void diagnose(CrossReference& x);
  std::string where(Position p) const;

  std::vector<SourceFile> files_;
  std::vector<FileFacts> facts_;
  Names lines_, labels_, procedures_, constants_, variables_;
  std::vector<Branch> branches_;
  std::vector<Use> uses_;
  std::vector<Diagnostic> duplicates_;
  // Names a header's parameters or a SHARED, STATIC or LOCAL list declares: not typing errors.
  std::unordered_set<std::string> declared_;
  std::vector<Position> functionEnds_;
  void declare(std::string_view list);
  bool usedOutsideItsBody(const Named& n) const;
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
  declaration, // SHARED, STATIC or LOCAL and its names
  functionEnd, // END FUNCTION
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
