#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <deque>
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
  // `parts`: the threads the work on each symbol may be split over (1: this one alone).
  CrossReference finish(unsigned parts = 1);

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // A name's symbol in the store; the key is the symbol's own name (the store never moves
  // its symbols), so a name is kept once.
  using Names = std::unordered_map<std::string_view, std::uint32_t, Hash>;
  // The symbol of a name, made when new; `fresh` tells which.
  Symbol& entry(Names& names, std::string_view name, bool* fresh = nullptr);
  Symbol* find(Names& names, std::string_view name);
  // A new name's symbol, made and entered in the map.
  Symbol& made(Names& names, std::string_view name);
  // The variables and the line numbers, nearly all the symbols, are indexed by an open table
  // of (hash, store place) alone: eight bytes a name where a node of a map takes dozens.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t at = 0;  // the place in the store plus one, kDead added once taken out; 0: free
  };
  static constexpr std::uint32_t kDead = 1u << 31;
  struct Slots {
    std::vector<Slot> slots = std::vector<Slot>(1024);
    size_t used = 0;  // slots taken, dead ones too
    size_t dead = 0;
  };
  Symbol& symbolOf(Slot slot) { return store_[(slot.at & ~kDead) - 1]; }
  // The symbol of a name, made when new; `fresh` tells which.
  Symbol& cached(Slots& slots, std::string_view name, bool* fresh = nullptr);
  Symbol& cached(Slots& slots, std::string_view name, std::uint32_t hash, bool* fresh);
  // Eight bytes at a time, inline: nearly every record is a name of a dozen bytes hashed
  // here, and a general hash of bytes costs several times as much for so few.
  static std::uint32_t hashOf(std::string_view name) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
    size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, name.data() + i, 8);
      h = (h ^ word) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    }
    std::uint64_t rest = 0;
    if (i < name.size()) std::memcpy(&rest, name.data() + i, name.size() - i);
    h = (h ^ rest) * 0xC4CEB9FE1A85EC53ull;
    // The table takes the low bits: the high ones are folded into them.
    return static_cast<std::uint32_t>(h ^ (h >> 29) ^ (h >> 47));
  }
  // A variable's records wait in a batch, whose slots, symbols and lists are fetched for all
  // of it before any is used: nearly every record is one, and its symbol is anywhere in
  // memory, so the delays overlap instead of adding up. Taken in the order they came.
  struct Pending {
    std::uint32_t from;         // in pendingText_: the name, then the name as written
    std::uint32_t nameSize;
    std::uint32_t writtenSize;  // 0: as the name
    std::uint32_t hash;
    Position at;
    Symbol* seen;  // the symbol in the name's first slot, when its hash is the name's
  };
  static constexpr size_t kBatch = 32;
  void takePending();
  std::vector<Pending> pending_;
  std::string pendingText_;
  // The live slot of a name, or null.
  Slot* slotOf(Slots& slots, std::string_view name);
  template <class Op>
  void forEachLive(Slots& slots, Op&& op) {
    for (Slot& slot : slots.slots)
      if (slot.at != 0 && !(slot.at & kDead)) op(slot, symbolOf(slot));
  }
  // The same, the slots split into parts_ runs, each on a thread of its own: a symbol is in
  // one run alone, and `op` must touch nothing but its symbol.
  template <class Op>
  void forEachLiveInParts(Slots& slots, Op&& op);
  static void takenOut(Slots& slots, Slot& slot) {
    slot.at |= kDead;
    ++slots.dead;
  }
  static void grow(Slots& slots);
  Slots variables_, lineSlots_;
  // A call or FN use, its name kept once among the used names.
  struct Use {
    std::uint32_t name;  // in usedNames_
    Position at;
    bool call;  // CALL NAME; else FNNAME or a name in an expression
  };
  std::uint32_t usedName(std::string_view name);
  std::deque<std::string> usedNames_;
  std::unordered_map<std::string_view, std::uint32_t, Hash> usedNameIndex_;

  const ContinuedLine* continuedEndingAt(Position at) const;
  // Whether a continued line ends at the position: asked for every use, so a bit per line.
  bool endsContinued(Position at) const;
  std::vector<std::vector<bool>> continuedEnds_;
  Position placed(std::string_view key, Position at, int k) const;
  void placeList(PositionList& list, std::string_view key) const;
  void placeContinuedLines();
  void branch(BranchKeyword keyword, std::string_view targets, Position at);
  void define(Names& names, SymbolKind kind, std::string_view name, std::string_view written,
              Position at);
  void defineLine(std::string_view name, Position at);
  void settle(Symbol& n, bool fresh, SymbolKind kind, std::string_view name,
              std::string_view written, Position at);
  void applyFacts();
  // Takes the occurrences at the facts' lines out of the names' uses; `taken` is told each
  // name and position taken out.
  struct Removal {
    Position at, alternative;
  };
  template <class Taken>
  void takeOut(Names* names, Slots* slots,
               std::unordered_map<std::string, std::vector<Removal>>& removals, Taken&& taken);
  void resolveUses();
  std::deque<Symbol> takeSymbols();
  void diagnose(CrossReference& x);
  std::string where(Position p) const;

  unsigned parts_ = 1;
  std::vector<SourceFile> files_;
  std::vector<FileFacts> facts_;
  std::deque<Symbol> store_;  // every symbol made; a deque, so that none moves as it grows
  Names labels_, procedures_, constants_;
  std::vector<Branch> branches_;
  std::vector<Use> uses_;
  std::vector<Diagnostic> duplicates_;
  // Names a header's parameters or a SHARED, STATIC or LOCAL list declares: not typing errors.
  std::unordered_set<std::string, Hash, std::equal_to<>> declared_;
  std::vector<Position> functionEnds_;
  void declare(std::string_view list);
  bool usedOutsideItsBody(const Symbol& n) const;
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
