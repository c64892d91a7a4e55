#include "xref/analysis.h"

#include <algorithm>
#include <tuple>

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

std::string_view withoutParentheses(std::string_view name) {
  if (name.size() > 2 && name.substr(name.size() - 2) == "()") name.remove_suffix(2);
  return name;
}

bool before(const Position& a, const Position& b) {
  return std::tie(a.file, a.line) < std::tie(b.file, b.line);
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

std::string_view procedureWord(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::sub:
      return "SUB";
    case SymbolKind::function:
      return "FUNCTION";
    case SymbolKind::defFn:
      return "DEF";
    default:
      return "";
  }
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
  if (r.front() == '(') {
    std::string_view inner = r.substr(1);
    if (!inner.empty() && inner.back() == ')') inner.remove_suffix(1);
    const size_t blank = inner.find(' ');
    const std::string_view word = inner.substr(0, blank);
    if (word == "GOTO") p.keyword = BranchKeyword::gotoKeyword;
    else if (word == "GOSUB") p.keyword = BranchKeyword::gosubKeyword;
    else if (word == "RETURN") p.keyword = BranchKeyword::returnKeyword;
    else if (word == "RESUME") p.keyword = BranchKeyword::resumeKeyword;
    else return p;
    const std::string_view targets =
        blank == std::string_view::npos ? std::string_view() : trim(inner.substr(blank + 1));
    named(RecordForm::branch, targets);
    // RESUME NEXT and RESUME 0 name no line; a bare RETURN or RESUME none either.
    p.skip = targets.empty() ||
             (p.keyword == BranchKeyword::resumeKeyword && (targets == "NEXT" || targets == "0"));
    p.form = RecordForm::branch;
    return p;
  }
  if (r.front() == '%' && r.find(' ') == std::string_view::npos) return named(RecordForm::constant, r);
  if (r.starts_with("SUB ")) return named(RecordForm::sub, headName(r.substr(4)));
  if (r.starts_with("FUNCTION ")) return named(RecordForm::function, headName(r.substr(9)));
  if (r.starts_with("DEF FN")) return named(RecordForm::defFn, headName(r.substr(4)));
  if (r.starts_with("CALL ")) return named(RecordForm::call, headName(trim(r.substr(5))));
  for (std::string_view word : {"SHARED ", "STATIC ", "LOCAL "})
    if (r.starts_with(word)) return named(RecordForm::declaration, trim(r.substr(word.size())));
  if (r == "END FUNCTION") {
    p.form = RecordForm::functionEnd;
    return p;
  }
  if (r.find(' ') != std::string_view::npos || r.front() == '$') return p;
  return named(RecordForm::name, r);
}

Analysis::Analysis(std::vector<SourceFile> files) : files_(std::move(files)), facts_(files_.size()) {}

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
      if (startsWord && endsWord && k-- == 0) return {at.file, c->first + static_cast<std::uint32_t>(i)};
    }
  }
  return at;
}

void Analysis::placeList(PositionList& list, std::string_view key) const {
  bool touched = false;
  for (Position p : list)
    if (continuedEndingAt(p) != nullptr) {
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
    out.push_back(placed(key, p, k));
  }
  list = std::move(out);
}

void Analysis::placeContinuedLines() {
  bool any = false;
  for (const FileFacts& f : facts_) any = any || !f.continued.empty();
  if (!any) return;
  for (auto& [name, n] : lines_) placeList(n.definitions, name);
  for (auto& [name, n] : procedures_)
    placeList(n.definitions, procedureWord(n.kind));
  for (auto& [name, n] : constants_) placeList(n.uses, name);
  for (auto& [name, n] : variables_) placeList(n.uses, withoutParentheses(name));
  // Calls and branches: counted by their keyword on each continued line.
  std::unordered_map<std::string, int> seen;
  Position last{~0u, 0};
  auto place = [&](std::string_view key, Position& at) {
    if (continuedEndingAt(at) == nullptr) return;
    if (!(at == last)) seen.clear();
    last = at;
    at = placed(key, at, seen[std::string(key)]++);
  };
  for (Use& u : uses_) place(u.call ? std::string_view("CALL") : std::string_view(u.name), u.at);
  last = {~0u, 0};
  for (Branch& b : branches_) place(keywordName(b.keyword), b.at);
}

void Analysis::define(Names& names, SymbolKind kind, std::string_view name, std::string_view written,
                      Position at) {
  auto [it, fresh] = names.try_emplace(std::string(name));
  Named& n = it->second;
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
    if (!t.empty()) b.targets.emplace_back(t);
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
      return define(lines_, SymbolKind::lineNumber, p.name, p.name, at);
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
      uses_.push_back({std::string(p.name), at, true});
      return;
    case RecordForm::constant: {
      Named& n = entry(constants_, p.name);
      if (n.written.empty()) n.written.assign(asWritten);
      n.kind = SymbolKind::constant;
      n.uses.push_back(at);
      return;
    }
    case RecordForm::name: {
      const std::string_view key = withoutParentheses(p.name);
      const Position placed = at;
      if (key.starts_with("FN")) {
        uses_.push_back({std::string(key), placed, false});
        return;
      }
      Named& n = entry(variables_, p.name);
      if (n.written.empty()) n.written.assign(asWritten);
      n.uses.push_back(placed);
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
      declared_.emplace(item);
      declared_.emplace(withoutParentheses(item));
    }
    if (comma == std::string_view::npos) return;
    from = comma + 1;
  }
}

// A FUNCTION's name inside its own body sets its result: only a use elsewhere calls it.
bool Analysis::usedOutsideItsBody(const Named& n) const {
  if (n.kind != SymbolKind::function || n.definitions.empty()) return !n.uses.empty();
  const Position start = n.definitions.front();
  Position end{start.file, ~0u};
  auto e = std::lower_bound(functionEnds_.begin(), functionEnds_.end(), start, before);
  if (e != functionEnds_.end() && e->file == start.file) end = *e;
  for (const Position& u : n.uses)
    if (u.file != start.file || before(u, start) || before(end, u)) return true;
  return false;
}

Analysis::Named& Analysis::entry(Names& names, std::string_view name) {
  auto it = names.find(name);
  if (it == names.end()) it = names.emplace(std::string(name), Named{}).first;
  return it->second;
}

// One pass over each name's uses for all of its facts: a constant may be defined and used on
// thousands of lines.
template <class Taken>
void Analysis::takeOut(Names& names, std::unordered_map<std::string, std::vector<Removal>>& removals,
                       Taken&& taken) {
  for (auto& [name, wanted] : removals) {
    auto it = names.find(name);
    if (it == names.end()) continue;
    std::vector<Position> uses(it->second.uses.begin(), it->second.uses.end());
    std::vector<bool> gone(uses.size(), false);
    for (const Removal& r : wanted) {
      for (Position p : {r.at, r.alternative}) {
        auto at = std::lower_bound(uses.begin(), uses.end(), p, before);
        // The uses are in pass order: by file and line within each run of a file, so the
        // search falls back on a scan where includes break the order.
        if (!it->second.uses.inOrder()) at = std::find(uses.begin(), uses.end(), p);
        while (at != uses.end() && *at == p && gone[static_cast<size_t>(at - uses.begin())]) ++at;
        if (at != uses.end() && *at == p) {
          gone[static_cast<size_t>(at - uses.begin())] = true;
          taken(name, it->second, p);
          break;
        }
      }
    }
    PositionList kept;
    for (size_t i = 0; i < uses.size(); ++i)
      if (!gone[i]) kept.push_back(uses[i]);
    it->second.uses = std::move(kept);
    if (it->second.uses.empty() && &names == &variables_) names.erase(it);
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
  takeOut(constants_, constants, [&](const std::string& name, Named& n, Position p) {
    if (!n.definitions.empty())
      duplicates_.push_back({Severity::error, "duplicate-definition", p,
                             "constant " + name + " defined again (first at " +
                                 where(n.definitions.front()) + ")"});
    n.definitions.push_back(p);
    auto w = constantWritten.find(name);
    if (n.definitions.size() == 1 && w != constantWritten.end()) n.written = w->second;
  });
  takeOut(variables_, letters, [](const std::string&, Named&, Position) {});
  std::vector<std::pair<std::string, Position>> found;
  takeOut(variables_, labels,
          [&](const std::string& name, Named&, Position p) { found.emplace_back(name, p); });
  for (const auto& [name, p] : found) define(labels_, SymbolKind::label, name, labelWritten[name], p);
}

void Analysis::resolveUses() {
  // A name in an expression that a FUNCTION (or SUB, called without CALL) of the files
  // defines is a use of it, not a variable.
  for (auto it = variables_.begin(); it != variables_.end();) {
    auto proc = procedures_.find(withoutParentheses(it->first));
    if (proc == procedures_.end() || proc->second.definitions.empty()) {
      ++it;
      continue;
    }
    for (Position p : it->second.uses) proc->second.uses.push_back(p);
    it = variables_.erase(it);
  }
  for (Use& u : uses_) {
    auto [it, fresh] = procedures_.try_emplace(u.name);
    if (fresh) {
      it->second.kind = u.call ? SymbolKind::sub : SymbolKind::defFn;
      it->second.written = u.name;
    }
    it->second.uses.push_back(u.at);
  }
}

std::string Analysis::where(Position p) const {
  const std::string name = p.file < files_.size() ? files_[p.file].dosName : "?";
  return name + " line " + std::to_string(p.line);
}

void Analysis::diagnose(CrossReference& x) {
  std::sort(functionEnds_.begin(), functionEnds_.end(), before);
  x.diagnostics = std::move(duplicates_);
  for (const Branch& b : branches_) {
    for (const std::string& t : b.targets) {
      const bool number = allDigits(t);
      Names& names = number ? lines_ : labels_;
      auto it = names.find(t);
      if (it != names.end() && !it->second.definitions.empty()) {
        it->second.uses.push_back(b.at);
        continue;
      }
      x.diagnostics.push_back({Severity::error, "undefined-target", b.at,
                               std::string(keywordName(b.keyword)) + " " + t + ": no " +
                                   (number ? "line " : "label ") + t + " in the files read"});
    }
  }
  for (auto& [name, n] : procedures_) {
    if (n.definitions.empty()) {
      if (n.uses.empty()) continue;
      const std::string message =
          n.kind == SymbolKind::defFn
              ? name + ": no DEF " + name + " in the files read"
              : "CALL " + name + ": no SUB " + name + " in the files read (it may live in a library)";
      x.diagnostics.push_back({Severity::warning, "undefined-procedure", n.uses.front(), message});
    } else if (!usedOutsideItsBody(n)) {
      x.diagnostics.push_back({Severity::note, "unused-procedure", n.definitions.front(),
                               std::string(procedureWord(n.kind)) + " " + name +
                                   ": defined, never called or used"});
    }
  }
  for (auto& [name, n] : labels_)
    if (!n.definitions.empty() && n.uses.empty())
      x.diagnostics.push_back({Severity::note, "unused-label", n.definitions.front(),
                               "label " + name + ": no branch names it"});
  for (auto& [name, n] : variables_)
    if (n.uses.size() == 1 && !declared_.contains(name) &&
        !declared_.contains(std::string(withoutParentheses(name))))
      x.diagnostics.push_back({Severity::note, "single-use-name", n.uses.front(),
                               name + ": occurs once in the program"});
  std::stable_sort(x.diagnostics.begin(), x.diagnostics.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return before(a.at, b.at); });
}

CrossReference Analysis::finish() {
  placeContinuedLines();
  applyFacts();
  resolveUses();
  std::stable_sort(branches_.begin(), branches_.end(),
                   [](const Branch& a, const Branch& b) { return before(a.at, b.at); });
  CrossReference x;
  x.program = files_.empty() ? std::string() : files_.front().dosName;
  diagnose(x);
  x.files = std::move(files_);
  x.branches = std::move(branches_);
  // The entries are put in order as they stand (a pointer each), and each is given back as its
  // symbol is made: the entries and the symbols never stand side by side.
  struct Entry {
    Names::node_type node;
    SymbolKind kind;
  };
  std::vector<Entry> entries;
  entries.reserve(lines_.size() + labels_.size() + procedures_.size() + constants_.size() +
                  variables_.size());
  const std::pair<Names*, SymbolKind> groups[] = {{&lines_, SymbolKind::lineNumber},
                                                  {&labels_, SymbolKind::label},
                                                  {&procedures_, SymbolKind::sub},
                                                  {&constants_, SymbolKind::constant},
                                                  {&variables_, SymbolKind::variable}};
  for (const auto& [names, kind] : groups) {
    while (!names->empty()) {
      Names::node_type node = names->extract(names->begin());
      const SymbolKind k = names == &procedures_ ? node.mapped().kind : kind;
      entries.push_back({std::move(node), k});
    }
    *names = Names();
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    const int c = a.node.key().compare(b.node.key());
    return c != 0 ? c < 0 : a.kind < b.kind;
  });
  x.symbols.reserve(entries.size());
  for (Entry& e : entries) {
    Named& n = e.node.mapped();
    std::string name = std::move(e.node.key());
    std::string written = n.written.empty() ? name : std::move(n.written);
    x.symbols.push_back({std::move(name), std::move(written), e.kind, std::move(n.definitions),
                         sorted(std::move(n.uses))});
    e.node = Names::node_type();
  }
  return x;
}

}  // namespace qx::xref
