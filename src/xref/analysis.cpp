#include "xref/analysis.h"

#include <algorithm>
#include <tuple>

#include "platform/memory_figures.h"
#include "platform/signal_free_thread.h"

namespace qx::xref {

namespace {

constexpr std::string_view kLinePrefix = "LINE# (";
constexpr std::string_view kLabelPrefix = "LABEL (";

bool isNameByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         u >= 128;
}
bool allDigits(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The name of a header or call: up to the parameters, a blank or "=".
std::string_view headName(std::string_view rest) {
  size_t end = 0;
  while (end < rest.size() && rest[end] != '(' && rest[end] != ' ' && rest[end] != '=') ++end;
  return rest.substr(0, end);
}

// The bytes compared directly: asked for nearly every record, whose hash already matched.
bool sameName(std::string_view held, std::string_view name) {
  return held.size() == name.size() && std::memcmp(held.data(), name.data(), name.size()) == 0;
}

std::string_view withoutParentheses(std::string_view name) {
  if (name.size() > 2 && name.substr(name.size() - 2) == "()") name.remove_suffix(2);
  return name;
}

// The order in which the findings are made: a second definition, a target, a procedure, a
// label, a name used once.
int findingRank(std::string_view code) {
  if (code == "duplicate-definition") return 0;
  if (code == "undefined-target") return 1;
  if (code == "undefined-procedure" || code == "unused-procedure") return 2;
  if (code == "unused-label") return 3;
  return 4;
}
constexpr int kFirstHashedFinding = 2;

bool before(const Position& a, const Position& b) {
  return std::tie(a.file, a.line) < std::tie(b.file, b.line);
}

// `count` of a name's bytes from `from` as a number that orders as the bytes do.
std::uint64_t headOf(std::string_view name, size_t from = 0, size_t count = 8) {
  std::uint64_t head = 0;
  for (size_t i = from; i < from + count; ++i)
    head = head << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  return head;
}

PositionList listOf(const std::vector<Position>& positions) {
  PositionList list;
  for (Position p : positions) list.push_back(p);
  return list;
}

PositionList sorted(PositionList list) {
  if (list.inOrder()) return list;
  std::vector<Position> v(list.begin(), list.end());
  std::stable_sort(v.begin(), v.end(), before);
  return listOf(v);
}

std::string_view definitionWord(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::lineNumber:
      return "line";
    case SymbolKind::label:
      return "label";
    case SymbolKind::sub:
      return "SUB";
    case SymbolKind::function:
      return "FUNCTION";
    case SymbolKind::defFn:
      return "DEF";
    default:
      return "constant";
  }
}

// The keyword of a procedure's definition; empty for any other kind.
std::string_view procedureWord(SymbolKind kind) {
  const bool procedure =
      kind == SymbolKind::sub || kind == SymbolKind::function || kind == SymbolKind::defFn;
  return procedure ? definitionWord(kind) : std::string_view();
}

}  // namespace

ParsedRecord parseRecord(std::string_view r) {
  ParsedRecord p;
  auto named = [&](RecordForm form, std::string_view name) {
    p.form = name.empty() ? RecordForm::other : form;
    p.name = name;
    p.nameAt = name.empty() ? 0 : static_cast<size_t>(name.data() - r.data());
    return p;
  };
  if (r.empty()) return p;
  // Nearly every record is a name: one word, with none of the openings of the other forms.
  if (r.front() != '(' && r.front() != '%' && r.front() != '$' &&
      r.find(' ') == std::string_view::npos)
    return named(RecordForm::name, r);
  // Each form is told by its first letter, then by its opening alone.
  switch (r.front()) {
    case 'L':
      if (r.starts_with(kLinePrefix)) {
        std::string_view inner = r.substr(kLinePrefix.size());
        if (!inner.empty() && inner.back() == ')') inner.remove_suffix(1);
        return named(RecordForm::lineNumber, trim(inner));
      }
      if (r.starts_with(kLabelPrefix)) {
        std::string_view inner = r.substr(kLabelPrefix.size());
        if (!inner.empty() && inner.back() == ')') inner.remove_suffix(1);
        if (!inner.empty() && inner.back() == ':') inner.remove_suffix(1);
        return named(RecordForm::label, trim(inner));
      }
      if (r.starts_with("LOCAL ")) return named(RecordForm::declaration, trim(r.substr(6)));
      break;
    case '(': {
      std::string_view inner = r.substr(1);
      if (!inner.empty() && inner.back() == ')') inner.remove_suffix(1);
      const size_t blank = inner.find(' ');
      const std::string_view word = inner.substr(0, blank);
      if (word == "GOTO")
        p.keyword = BranchKeyword::gotoKeyword;
      else if (word == "GOSUB")
        p.keyword = BranchKeyword::gosubKeyword;
      else if (word == "RETURN")
        p.keyword = BranchKeyword::returnKeyword;
      else if (word == "RESUME")
        p.keyword = BranchKeyword::resumeKeyword;
      else
        return p;
      const std::string_view targets =
          blank == std::string_view::npos ? std::string_view() : trim(inner.substr(blank + 1));
      named(RecordForm::branch, targets);
      // RESUME NEXT and RESUME 0 name no line; a bare RETURN or RESUME none either.
      p.skip = targets.empty() ||
               (p.keyword == BranchKeyword::resumeKeyword && (targets == "NEXT" || targets == "0"));
      p.form = RecordForm::branch;
      return p;
    }
    case '%':
      if (r.find(' ') == std::string_view::npos) return named(RecordForm::constant, r);
      break;
    case 'S':
      if (r.starts_with("SUB ")) return named(RecordForm::sub, headName(r.substr(4)));
      if (r.starts_with("SHARED ")) return named(RecordForm::declaration, trim(r.substr(7)));
      if (r.starts_with("STATIC ")) return named(RecordForm::declaration, trim(r.substr(7)));
      break;
    case 'F':
      if (r.starts_with("FUNCTION ")) return named(RecordForm::function, headName(r.substr(9)));
      break;
    case 'D':
      if (r.starts_with("DEF FN")) return named(RecordForm::defFn, headName(r.substr(4)));
      break;
    case 'C':
      if (r.starts_with("CALL ")) return named(RecordForm::call, headName(trim(r.substr(5))));
      break;
    case 'E':
      if (r == "END FUNCTION") {
        p.form = RecordForm::functionEnd;
        return p;
      }
      break;
    default:
      break;
  }
  if (r.find(' ') != std::string_view::npos || r.front() == '$') return p;
  return named(RecordForm::name, r);
}

Analysis::Analysis(std::vector<SourceFile> files)
    : files_(std::move(files)), facts_(files_.size()) {}

void Analysis::facts(std::uint32_t file, FileFacts facts) {
  if (file < facts_.size()) facts_[file] = std::move(facts);
}

const ContinuedLine* Analysis::continuedEndingAt(Position at) const {
  if (at.file >= facts_.size()) return nullptr;
  const auto& continued = facts_[at.file].continued;
  auto it = std::lower_bound(continued.begin(), continued.end(), at.line,
                             [](const ContinuedLine& c, std::uint32_t l) { return c.last < l; });
  return it == continued.end() || it->last != at.line ? nullptr : &*it;
}

// The items of a continued line were all played at its last physical line: the k-th
// occurrence of a key there stands where the key's k-th match in the text does.
Position Analysis::placed(std::string_view key, Position at, int k) const {
  const ContinuedLine* c = key.empty() ? nullptr : continuedEndingAt(at);
  if (c == nullptr) return at;
  for (size_t i = 0; i < c->texts.size(); ++i) {
    const std::string& t = c->texts[i];
    for (size_t p = t.find(key); p != std::string::npos; p = t.find(key, p + 1)) {
      const bool startsWord = p == 0 || !isNameByte(t[p - 1]);
      const size_t end = p + key.size();
      const bool endsWord = end >= t.size() || !isNameByte(t[end]) || !isNameByte(key.back());
      if (startsWord && endsWord && k-- == 0)
        return {at.file, c->first + static_cast<std::uint32_t>(i)};
    }
  }
  return at;
}

bool Analysis::endsContinued(Position at) const {
  if (at.file >= continuedEnds_.size()) return false;
  const std::vector<bool>& ends = continuedEnds_[at.file];
  return at.line < ends.size() && ends[at.line];
}

void Analysis::placeList(PositionList& list, std::string_view key) const {
  bool touched = false;
  for (Position p : list)
    if (endsContinued(p)) {
      touched = true;
      break;
    }
  if (!touched) return;
  PositionList out;
  Position last{~0u, 0};
  int k = 0;
  for (Position p : list) {
    k = p == last ? k + 1 : 0;
    last = p;
    // Only a line that ends a continued one is looked for among them.
    out.push_back(endsContinued(p) ? placed(key, p, k) : p);
  }
  list = std::move(out);
}

template <class Op>
void Analysis::forEachLiveInParts(Slots& slots, Op&& op) {
  const size_t n = slots.slots.size();
  platform::runInParallel(parts_, [&](unsigned part) {
    for (size_t i = n * part / parts_; i < n * (part + 1) / parts_; ++i) {
      Slot& slot = slots.slots[i];
      if (slot.at != 0 && !(slot.at & kDead)) op(slot, symbolOf(slot));
    }
  });
}

void Analysis::placeContinuedLines() {
  bool any = false;
  for (const FileFacts& f : facts_) any = any || !f.continued.empty();
  if (!any) return;
  continuedEnds_.resize(facts_.size());
  for (size_t f = 0; f < facts_.size(); ++f) {
    const auto& continued = facts_[f].continued;
    if (continued.empty()) continue;
    continuedEnds_[f].resize(continued.back().last + 1);
    for (const ContinuedLine& c : continued) continuedEnds_[f][c.last] = true;
  }
  forEachLiveInParts(lineSlots_, [&](Slot&, Symbol& s) { placeList(s.definitions, s.name); });
  for (auto& [name, i] : procedures_)
    placeList(store_[i].definitions, procedureWord(store_[i].kind));
  for (auto& [name, i] : constants_) placeList(store_[i].uses, name);
  forEachLiveInParts(variables_,
                     [&](Slot&, Symbol& s) { placeList(s.uses, withoutParentheses(s.name)); });
  // Calls and branches: counted by their keyword on each continued line.
  std::unordered_map<std::string, int> seen;
  Position last{~0u, 0};
  auto place = [&](std::string_view key, Position& at) {
    if (!endsContinued(at)) return;
    if (!(at == last)) seen.clear();
    last = at;
    at = placed(key, at, seen[std::string(key)]++);
  };
  for (Use& u : uses_)
    place(u.call ? std::string_view("CALL") : std::string_view(usedNames_[u.name]), u.at);
  last = {~0u, 0};
  for (Branch& b : branches_) place(keywordName(b.keyword), b.at);
}

void Analysis::define(Names& names, SymbolKind kind, std::string_view name,
                      std::string_view written, Position at) {
  bool fresh = false;
  settle(entry(names, name, &fresh), fresh, kind, name, written, at);
}

void Analysis::defineLine(std::string_view name, Position at) {
  bool fresh = false;
  settle(cached(lineSlots_, name, &fresh), fresh, SymbolKind::lineNumber, name, name, at);
}

void Analysis::settle(Symbol& n, bool fresh, SymbolKind kind, std::string_view name,
                      std::string_view written, Position at) {
  if (fresh || n.written.empty()) n.written.assign(written);
  n.kind = kind;
  if (!n.definitions.empty()) {
    const Position first = n.definitions.front();
    duplicates_.push_back({Severity::error, "duplicate-definition", at,
                           std::string(definitionWord(kind)) + " " + std::string(name) +
                               " defined again (first at " + where(first) + ")"});
  }
  n.definitions.push_back(at);
}

void Analysis::branch(BranchKeyword keyword, std::string_view targets, Position at) {
  Branch b{at, keyword, {}};
  size_t from = 0;
  for (;;) {
    const size_t comma = targets.find(',', from);
    std::string_view t = trim(targets.substr(from, comma - from));
    // A line is named by its value (GOTO 0100 is line 100); no line has the number 0: ON
    // ERROR GOTO 0 and RESUME 0 name none.
    if (allDigits(t)) t = t.substr(std::min(t.find_first_not_of('0'), t.size()));
    if (!t.empty()) b.targets.push_back(t);
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  if (!b.targets.empty()) branches_.push_back(std::move(b));
}

void Analysis::record(std::string_view upper, std::string_view written, Position at) {
  const ParsedRecord p = parseRecord(upper);
  if (p.form == RecordForm::other) return;
  if (p.form == RecordForm::functionEnd) {
    functionEnds_.push_back(at);
    return;
  }
  if (p.form == RecordForm::declaration) return declare(p.name);
  if (p.form == RecordForm::sub || p.form == RecordForm::function || p.form == RecordForm::defFn) {
    const size_t open = upper.find('(', p.nameAt + p.name.size());
    const size_t close = upper.find(')', open);
    if (open != std::string_view::npos && close != std::string_view::npos)
      declare(upper.substr(open + 1, close - open - 1));
  }
  const std::string_view asWritten = written.empty() ? p.name : written;
  switch (p.form) {
    case RecordForm::lineNumber:
      return defineLine(p.name, at);
    case RecordForm::label:
      return define(labels_, SymbolKind::label, p.name, asWritten, at);
    case RecordForm::branch: {
      if (p.skip) return;
      return branch(p.keyword, p.name, at);
    }
    case RecordForm::sub:
      return define(procedures_, SymbolKind::sub, p.name, asWritten, at);
    case RecordForm::function:
      return define(procedures_, SymbolKind::function, p.name, asWritten, at);
    case RecordForm::defFn:
      return define(procedures_, SymbolKind::defFn, p.name, asWritten, at);
    case RecordForm::call:
      uses_.push_back({usedName(p.name), at, true});
      return;
    case RecordForm::constant: {
      Symbol& n = entry(constants_, p.name);
      if (n.written.empty()) n.written.assign(asWritten);
      n.kind = SymbolKind::constant;
      n.uses.push_back(at);
      return;
    }
    case RecordForm::name: {
      const std::string_view key = withoutParentheses(p.name);
      const Position placed = at;
      if (key.size() >= 2 && key[0] == 'F' && key[1] == 'N') {
        uses_.push_back({usedName(key), placed, false});
        return;
      }
      pending_.push_back({static_cast<std::uint32_t>(pendingText_.size()),
                          static_cast<std::uint32_t>(p.name.size()),
                          static_cast<std::uint32_t>(written.size()), 0, placed, nullptr});
      pendingText_.append(p.name);
      if (!written.empty()) pendingText_.append(written);
      if (pending_.size() == kBatch) takePending();
      return;
    }
    case RecordForm::declaration:
    case RecordForm::functionEnd:
    case RecordForm::other:
      return;
  }
}

void Analysis::declare(std::string_view list) {
  size_t from = 0;
  for (;;) {
    const size_t comma = list.find(',', from);
    std::string_view item = trim(list.substr(from, comma - from));
    item = item.substr(0, item.find(' '));  // A AS INTEGER
    if (!item.empty()) {
      // Looked up before it is made: most lists repeat names declared before. A name without
      // "()" is looked up once.
      const std::string_view bare = withoutParentheses(item);
      if (!declared_.contains(item)) declared_.emplace(item);
      if (bare.size() != item.size() && !declared_.contains(bare)) declared_.emplace(bare);
    }
    if (comma == std::string_view::npos) return;
    from = comma + 1;
  }
}

// A FUNCTION's name inside its own body sets its result: only a use elsewhere calls it.
bool Analysis::usedOutsideItsBody(const Symbol& n) const {
  if (n.kind != SymbolKind::function || n.definitions.empty()) return !n.uses.empty();
  const Position start = n.definitions.front();
  Position end{start.file, ~0u};
  auto e = std::lower_bound(functionEnds_.begin(), functionEnds_.end(), start, before);
  if (e != functionEnds_.end() && e->file == start.file) end = *e;
  for (const Position& u : n.uses)
    if (u.file != start.file || before(u, start) || before(end, u)) return true;
  return false;
}

Symbol& Analysis::entry(Names& names, std::string_view name, bool* fresh) {
  auto it = names.find(name);
  if (fresh != nullptr) *fresh = it == names.end();
  if (it != names.end()) return store_[it->second];
  return made(names, name);
}

Symbol& Analysis::made(Names& names, std::string_view name) {
  Symbol& s = store_.emplace_back();
  s.name.assign(name);
  names.emplace(s.name, static_cast<std::uint32_t>(store_.size() - 1));
  return s;
}

void Analysis::takePending() {
  auto nameOf = [&](const Pending& v) {
    return std::string_view(pendingText_).substr(v.from, v.nameSize);
  };
  const std::vector<Slot>& slots = variables_.slots;
  const size_t mask = slots.size() - 1;
  for (Pending& v : pending_) {
    v.hash = hashOf(nameOf(v));
    __builtin_prefetch(&slots[v.hash & mask]);
  }
  // The symbol is found once: the store's index costs a deque's arithmetic each time.
  for (Pending& v : pending_) {
    const Slot slot = slots[v.hash & mask];
    v.seen = slot.at != 0 && slot.hash == v.hash ? &symbolOf(slot) : nullptr;
    if (v.seen != nullptr) __builtin_prefetch(v.seen);
  }
  for (const Pending& v : pending_)
    if (v.seen != nullptr) v.seen->uses.prefetchEnd();
  // A symbol never moves in the store, so what was seen stays valid as new ones are made.
  for (const Pending& v : pending_) {
    const std::string_view name = nameOf(v);
    Symbol& n = v.seen != nullptr && sameName(v.seen->name, name)
                    ? *v.seen
                    : cached(variables_, name, v.hash, nullptr);
    if (n.written.empty())
      n.written.assign(v.writtenSize == 0 ? name
                                          : std::string_view(pendingText_)
                                                .substr(v.from + v.nameSize, v.writtenSize));
    n.uses.push_back(v.at);
  }
  pending_.clear();
  pendingText_.clear();
}

Symbol& Analysis::cached(Slots& slots, std::string_view name, bool* fresh) {
  return cached(slots, name, hashOf(name), fresh);
}

Symbol& Analysis::cached(Slots& slots, std::string_view name, std::uint32_t hash, bool* fresh) {
  const size_t mask = slots.slots.size() - 1;
  size_t i = hash & mask;
  for (; slots.slots[i].at != 0; i = (i + 1) & mask) {
    const Slot slot = slots.slots[i];
    if (slot.hash == hash) {
      Symbol& s = symbolOf(slot);
      if (sameName(s.name, name)) {
        if (fresh != nullptr) *fresh = false;
        return s;
      }
    }
  }
  if (fresh != nullptr) *fresh = true;
  Symbol& s = store_.emplace_back();
  s.name.assign(name);
  slots.slots[i] = {hash, static_cast<std::uint32_t>(store_.size())};
  if (2 * ++slots.used > slots.slots.size()) grow(slots);
  return s;
}

Analysis::Slot* Analysis::slotOf(Slots& slots, std::string_view name) {
  const std::uint32_t hash = hashOf(name);
  const size_t mask = slots.slots.size() - 1;
  for (size_t i = hash & mask; slots.slots[i].at != 0; i = (i + 1) & mask) {
    Slot& slot = slots.slots[i];
    // A name is entered once: its dead slot means it was taken out.
    if (slot.hash == hash && sameName(symbolOf(slot).name, name))
      return slot.at & kDead ? nullptr : &slot;
  }
  return nullptr;
}

void Analysis::grow(Slots& slots) {
  std::vector<Slot> old(2 * slots.slots.size());
  old.swap(slots.slots);
  const size_t mask = slots.slots.size() - 1;
  for (const Slot& s : old) {
    if (s.at == 0) continue;
    size_t i = s.hash & mask;
    while (slots.slots[i].at != 0) i = (i + 1) & mask;
    slots.slots[i] = s;
  }
}

std::uint32_t Analysis::usedName(std::string_view name) {
  auto it = usedNameIndex_.find(name);
  if (it != usedNameIndex_.end()) return it->second;
  const auto index = static_cast<std::uint32_t>(usedNames_.size());
  usedNameIndex_.emplace(usedNames_.emplace_back(name), index);
  return index;
}

Symbol* Analysis::find(Names& names, std::string_view name) {
  auto it = names.find(name);
  return it == names.end() ? nullptr : &store_[it->second];
}

// One pass over each name's uses for all of its facts: a constant may be defined and used on
// thousands of lines.
template <class Taken>
void Analysis::takeOut(Names* names, Slots* slots,
                       std::unordered_map<std::string, std::vector<Removal>>& removals,
                       Taken&& taken) {
  for (auto& [name, wanted] : removals) {
    Slot* slot = nullptr;
    Symbol* found = nullptr;
    if (names != nullptr) {
      found = find(*names, name);
    } else if ((slot = slotOf(*slots, name)) != nullptr) {
      found = &symbolOf(*slot);
    }
    if (found == nullptr) continue;
    Symbol& sym = *found;
    std::vector<Position> uses(sym.uses.begin(), sym.uses.end());
    std::vector<bool> gone(uses.size(), false);
    for (const Removal& r : wanted) {
      for (Position p : {r.at, r.alternative}) {
        auto at = std::lower_bound(uses.begin(), uses.end(), p, before);
        // The uses are in pass order: by file and line within each run of a file, so the
        // search falls back on a scan where includes break the order.
        if (!sym.uses.inOrder()) at = std::find(uses.begin(), uses.end(), p);
        while (at != uses.end() && *at == p && gone[static_cast<size_t>(at - uses.begin())]) ++at;
        if (at != uses.end() && *at == p) {
          gone[static_cast<size_t>(at - uses.begin())] = true;
          taken(name, sym, p);
          break;
        }
      }
    }
    PositionList kept;
    for (size_t i = 0; i < uses.size(); ++i)
      if (!gone[i]) kept.push_back(uses[i]);
    sym.uses = std::move(kept);
    if (sym.uses.empty() && slot != nullptr) takenOut(*slots, *slot);
  }
}

void Analysis::applyFacts() {
  std::unordered_map<std::string, std::vector<Removal>> constants, letters, labels;
  std::unordered_map<std::string, std::string> constantWritten, labelWritten;
  for (std::uint32_t f = 0; f < facts_.size(); ++f) {
    for (const Fact& fact : facts_[f].facts) {
      const Position at{f, fact.line}, end{f, fact.logicalEnd};
      switch (fact.kind) {
        case FactKind::thenBranch:
          branch(BranchKeyword::gotoKeyword, fact.name, at);
          break;
        case FactKind::restoreBranch:
          branch(BranchKeyword::restoreKeyword, fact.name, at);
          break;
        case FactKind::runBranch:
          branch(BranchKeyword::runKeyword, fact.name, at);
          break;
        case FactKind::constantDef:
          constants[fact.name].push_back({at, end});
          if (!fact.written.empty()) constantWritten.try_emplace(fact.name, fact.written);
          break;
        case FactKind::typeLetter:
          letters[fact.name].push_back({at, end});
          break;
        case FactKind::declaration:
          // A declaration names the procedure without calling it.
          letters[fact.name].push_back({at, end});
          letters[fact.name + "()"].push_back({at, end});
          break;
        case FactKind::labelDef:
          labels[fact.name].push_back({at, end});
          labelWritten.try_emplace(fact.name, fact.written);
          break;
      }
    }
    facts_[f].facts.clear();
    facts_[f].facts.shrink_to_fit();
  }
  takeOut(&constants_, nullptr, constants, [&](const std::string& name, Symbol& n, Position p) {
    if (!n.definitions.empty())
      duplicates_.push_back(
          {Severity::error, "duplicate-definition", p,
           "constant " + name + " defined again (first at " + where(n.definitions.front()) + ")"});
    n.definitions.push_back(p);
    auto w = constantWritten.find(name);
    if (n.definitions.size() == 1 && w != constantWritten.end()) n.written = w->second;
  });
  takeOut(nullptr, &variables_, letters, [](const std::string&, Symbol&, Position) {});
  std::vector<std::pair<std::string, Position>> found;
  takeOut(nullptr, &variables_, labels,
          [&](const std::string& name, Symbol&, Position p) { found.emplace_back(name, p); });
  for (const auto& [name, p] : found)
    define(labels_, SymbolKind::label, name, labelWritten[name], p);
}

void Analysis::resolveUses() {
  // A name in an expression that a FUNCTION (or SUB, called without CALL) of the files
  // defines is a use of it, not a variable.
  // Looked up in parts first, as the targets of branches are; then taken in the slots' order.
  std::vector<Symbol*> procedureNamed(variables_.slots.size(), nullptr);
  forEachLiveInParts(variables_, [&](Slot& slot, Symbol& s) {
    procedureNamed[static_cast<size_t>(&slot - variables_.slots.data())] =
        find(procedures_, withoutParentheses(s.name));
  });
  forEachLive(variables_, [&](Slot& slot, Symbol& s) {
    Symbol* proc = procedureNamed[static_cast<size_t>(&slot - variables_.slots.data())];
    if (proc == nullptr || proc->definitions.empty()) return;
    for (Position p : s.uses) proc->uses.push_back(p);
    takenOut(variables_, slot);
  });
  // Each used name is looked up once, at its first use, which also gives a new one its kind.
  std::vector<Symbol*> procedureOf(usedNames_.size(), nullptr);
  for (Use& u : uses_) {
    Symbol*& proc = procedureOf[u.name];
    if (proc == nullptr) {
      bool fresh = false;
      const std::string& name = usedNames_[u.name];
      proc = &entry(procedures_, name, &fresh);
      if (fresh) {
        proc->kind = u.call ? SymbolKind::sub : SymbolKind::defFn;
        proc->written = name;
      }
    }
    proc->uses.push_back(u.at);
  }
}

std::string Analysis::where(Position p) const {
  const std::string name = p.file < files_.size() ? files_[p.file].dosName : "?";
  return name + " line " + std::to_string(p.line);
}

void Analysis::diagnose(CrossReference& x) {
  std::sort(functionEnds_.begin(), functionEnds_.end(), before);
  x.diagnostics = std::move(duplicates_);
  // The targets' symbols are looked up in parts first: that only reads the tables, and each
  // lookup is a wait for memory anywhere.
  std::vector<std::uint32_t> firstTarget(branches_.size() + 1, 0);
  for (size_t i = 0; i < branches_.size(); ++i)
    firstTarget[i + 1] = firstTarget[i] + static_cast<std::uint32_t>(branches_[i].targets.size());
  std::vector<Symbol*> targets(firstTarget.back());
  platform::runInParallel(parts_, [&](unsigned part) {
    const size_t n = branches_.size();
    for (size_t i = n * part / parts_; i < n * (part + 1) / parts_; ++i) {
      size_t k = firstTarget[i];
      for (const std::string_view t : branches_[i].targets) {
        Slot* line = allDigits(t) ? slotOf(lineSlots_, t) : nullptr;
        targets[k++] = allDigits(t) ? (line ? &symbolOf(*line) : nullptr) : find(labels_, t);
      }
    }
  });
  size_t k = 0;
  for (const Branch& b : branches_) {
    for (const std::string_view t : b.targets) {
      const bool number = allDigits(t);
      Symbol* target = targets[k++];
      if (target != nullptr && !target->definitions.empty()) {
        target->uses.push_back(b.at);
        continue;
      }
      x.diagnostics.push_back({Severity::error, "undefined-target", b.at,
                               std::string(keywordName(b.keyword)) + " " + std::string(t) + ": no " +
                                   (number ? "line " : "label ") + std::string(t) +
                                   " in the files read"});
    }
  }
  for (auto& [key, i] : procedures_) {
    const Symbol& n = store_[i];
    const std::string name(n.name);
    if (n.definitions.empty()) {
      if (n.uses.empty()) continue;
      const std::string message = n.kind == SymbolKind::defFn
                                      ? name + ": no DEF " + name + " in the files read"
                                      : "CALL " + name + ": no SUB " + name +
                                            " in the files read (it may live in a library)";
      x.diagnostics.push_back({Severity::warning, "undefined-procedure", n.uses.front(), message});
    } else if (!usedOutsideItsBody(n)) {
      x.diagnostics.push_back(
          {Severity::note, "unused-procedure", n.definitions.front(),
           std::string(procedureWord(n.kind)) + " " + name + ": defined, never called or used"});
    }
  }
  for (auto& [key, i] : labels_) {
    const Symbol& n = store_[i];
    if (!n.definitions.empty() && n.uses.empty())
      x.diagnostics.push_back({Severity::note, "unused-label", n.definitions.front(),
                               "label " + std::string(n.name) + ": no branch names it"});
  }
  forEachLive(variables_, [&](Slot&, const Symbol& n) {
    const std::string_view name = n.name;
    if (n.uses.size() == 1 && !declared_.contains(name) &&
        !declared_.contains(withoutParentheses(name)))
      x.diagnostics.push_back({Severity::note, "single-use-name", n.uses.front(),
                               std::string(name) + ": occurs once in the program"});
  });
  // Ties on one line are put in a defined order (the kind of finding, then, for the findings
  // made by walking hash maps, whose order no reader should see, the message).
  std::stable_sort(x.diagnostics.begin(), x.diagnostics.end(),
                   [](const Diagnostic& a, const Diagnostic& b) {
                     if (before(a.at, b.at)) return true;
                     if (before(b.at, a.at)) return false;
                     const int ra = findingRank(a.code), rb = findingRank(b.code);
                     if (ra != rb) return ra < rb;
                     return ra >= kFirstHashedFinding && a.message < b.message;
                   });
}

// The store's live symbols in order, each moved once to its place: the store becomes the
// model's list, so that no second copy of the symbols is ever made.
std::deque<Symbol> Analysis::takeSymbols() {
  // The name's first twelve bytes ride in the entry: names share long stems (COUNT12,
  // COUNT13), and most comparisons still end there, without a visit to the symbol.
  struct Entry {
    std::uint64_t head;
    std::uint32_t next;
    std::uint32_t at;
  };
  auto next = [](std::string_view name) {
    return static_cast<std::uint32_t>(headOf(name, 8, 4));
  };
  const size_t tabled = lineSlots_.used + variables_.used - variables_.dead;
  std::vector<Entry> entries;
  entries.reserve(tabled + labels_.size() + procedures_.size() + constants_.size());
  entries.resize(tabled);
  // Each run of slots fills its own stretch of the entries, counted beforehand: the entries
  // are in slot order whatever the number of runs.
  const std::pair<Slots*, SymbolKind> tables[] = {{&lineSlots_, SymbolKind::lineNumber},
                                                  {&variables_, SymbolKind::variable}};
  size_t filled = 0;
  for (const auto& [slots, kind] : tables) {
    const size_t n = slots->slots.size();
    std::vector<size_t> start(parts_ + 1, filled);
    for (unsigned part = 0; part < parts_; ++part) {
      size_t live = 0;
      for (size_t i = n * part / parts_; i < n * (part + 1) / parts_; ++i)
        live += slots->slots[i].at != 0 && !(slots->slots[i].at & kDead);
      start[part + 1] = start[part] + live;
    }
    platform::runInParallel(parts_, [&, slots = slots, kind = kind](unsigned part) {
      size_t k = start[part];
      for (size_t i = n * part / parts_; i < n * (part + 1) / parts_; ++i) {
        const Slot slot = slots->slots[i];
        if (slot.at == 0 || (slot.at & kDead)) continue;
        Symbol& s = symbolOf(slot);
        s.kind = kind;
        if (s.written.empty()) s.written = s.name;
        s.uses = sorted(std::move(s.uses));
        entries[k++] = {headOf(s.name), next(s.name), (slot.at & ~kDead) - 1};
      }
    });
    filled = start[parts_];
    *slots = {};
  }
  // The lists the runs made again stand in their threads' heaps: the ones they replaced
  // leave holes in this one's, given back before the tables of the reordering are made.
  if (parts_ > 1) platform::returnFreeMemory();
  const std::pair<Names*, SymbolKind> groups[] = {{&labels_, SymbolKind::label},
                                                  {&procedures_, SymbolKind::sub},
                                                  {&constants_, SymbolKind::constant}};
  for (const auto& [names, kind] : groups) {
    for (const auto& [name, i] : *names) {
      if (names != &procedures_) store_[i].kind = kind;
      entries.push_back({headOf(name), next(name), i});
    }
    *names = Names();  // the symbols' places are in the entries now
  }
  // Their lists put in order in parts, as the tables' were: each entry is one symbol.
  const size_t grouped = entries.size() - tabled;
  platform::runInParallel(parts_, [&](unsigned part) {
    for (size_t k = tabled + grouped * part / parts_; k < tabled + grouped * (part + 1) / parts_;
         ++k) {
      Symbol& s = store_[entries[k].at];
      if (s.written.empty()) s.written = s.name;
      s.uses = sorted(std::move(s.uses));
    }
  });
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.next != b.next) return a.next < b.next;
    const Symbol &x = store_[a.at], &y = store_[b.at];
    const int c = x.name.compare(y.name);
    return c != 0 ? c < 0 : x.kind < y.kind;
  });
  // from[k]: the store index whose symbol goes to place k; the dead ones (variables taken for
  // procedures or letters) go last and are dropped.
  std::vector<std::uint32_t> from(store_.size());
  std::vector<bool> live(store_.size(), false);
  for (size_t k = 0; k < entries.size(); ++k) {
    from[k] = entries[k].at;
    live[entries[k].at] = true;
  }
  const size_t count = entries.size();
  entries = {};
  size_t k = count;
  for (std::uint32_t i = 0; i < store_.size(); ++i)
    if (!live[i]) from[k++] = i;
  // Each cycle of the permutation is followed once.
  std::vector<bool> done(store_.size(), false);
  for (size_t start = 0; start < store_.size(); ++start) {
    if (done[start] || from[start] == start) continue;
    Symbol held = std::move(store_[start]);
    size_t at = start;
    while (from[at] != start) {
      store_[at] = std::move(store_[from[at]]);
      done[at] = true;
      at = from[at];
    }
    store_[at] = std::move(held);
    done[at] = true;
  }
  store_.resize(count);
  store_.shrink_to_fit();
  return std::move(store_);
}

CrossReference Analysis::finish(unsigned parts) {
  takePending();
  pending_ = {};
  pendingText_ = {};
  parts_ = parts == 0 ? 1 : parts;
  usedNameIndex_ = {};
  placeContinuedLines();
  applyFacts();
  // Each of these is done with from here on: given back before the symbols are ordered, the
  // run's peak of memory.
  facts_ = {};
  continuedEnds_ = {};
  // The facts were made on the threads that scanned the sources: their heaps' holes would
  // not be used again here.
  platform::returnFreeMemory();
  resolveUses();
  uses_ = {};
  usedNames_ = {};
  std::stable_sort(branches_.begin(), branches_.end(),
                   [](const Branch& a, const Branch& b) { return before(a.at, b.at); });
  CrossReference x;
  x.program = files_.empty() ? std::string() : files_.front().dosName;
  diagnose(x);
  declared_ = {};
  functionEnds_ = {};
  x.files = std::move(files_);
  x.branches = std::move(branches_);
  x.symbols = takeSymbols();
  return x;
}

}  // namespace qx::xref
