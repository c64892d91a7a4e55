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

// Takes the first of `list` at `at` (or, failing that, at `alternative`) out of it.
bool takeOut(PositionList& list, Position at, Position alternative) {
  for (Position p : {at, alternative}) {
    auto it = std::find(list.begin(), list.end(), p);
    if (it != list.end()) {
      list.erase(it);
      return true;
    }
  }
  return false;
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
  if (r.find(' ') != std::string_view::npos || r.front() == '$') return p;
  return named(RecordForm::name, r);
}

Analysis::Analysis(std::vector<SourceFile> files) : files_(std::move(files)), facts_(files_.size()) {}

void Analysis::facts(std::uint32_t file, FileFacts facts) {
  if (file < facts_.size()) facts_[file] = std::move(facts);
}

Position Analysis::refine(std::string_view key, Position at) {
  if (at.file >= facts_.size() || key.empty()) return at;
  const auto& continued = facts_[at.file].continued;
  auto it = std::lower_bound(continued.begin(), continued.end(), at.line,
                             [](const ContinuedLine& c, std::uint32_t l) { return c.last < l; });
  if (it == continued.end() || it->last != at.line) return at;
  if (!(continuedAt_ == at)) {
    continuedAt_ = at;
    continuedSeen_.clear();
  }
  // The k-th occurrence of the key on this logical line is its k-th match in the text.
  int wanted = continuedSeen_[std::string(key)]++;
  for (size_t i = 0; i < it->texts.size(); ++i) {
    const std::string& t = it->texts[i];
    for (size_t p = t.find(key); p != std::string::npos; p = t.find(key, p + 1)) {
      const bool startsWord = p == 0 || !isNameByte(t[p - 1]);
      const size_t end = p + key.size();
      const bool endsWord = end >= t.size() || !isNameByte(t[end]) || !isNameByte(key.back());
      if (startsWord && endsWord && wanted-- == 0)
        return {at.file, it->first + static_cast<std::uint32_t>(i)};
    }
  }
  return at;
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
                           std::string(kindName(kind)) + " " + std::string(name) +
                               " defined again: first at " + where(first)});
  }
  n.definitions.push_back(at);
}

void Analysis::branch(BranchKeyword keyword, std::string_view targets, Position at) {
  Branch b{at, keyword, {}};
  size_t from = 0;
  for (;;) {
    const size_t comma = targets.find(',', from);
    const std::string_view t = trim(targets.substr(from, comma - from));
    if (!t.empty()) b.targets.emplace_back(t);
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  if (!b.targets.empty()) branches_.push_back(std::move(b));
}

void Analysis::record(std::string_view upper, std::string_view written, Position at) {
  const ParsedRecord p = parseRecord(upper);
  if (p.form == RecordForm::other) return;
  const std::string_view asWritten = written.empty() ? p.name : written;
  switch (p.form) {
    case RecordForm::lineNumber:
      return define(lines_, SymbolKind::lineNumber, p.name, p.name, refine(p.name, at));
    case RecordForm::label:
      return define(labels_, SymbolKind::label, p.name, asWritten, at);
    case RecordForm::branch: {
      if (p.skip) return;
      const std::string_view word = keywordName(p.keyword);
      return branch(p.keyword, p.name, refine(word, at));
    }
    case RecordForm::sub:
      return define(procedures_, SymbolKind::sub, p.name, asWritten, refine("SUB", at));
    case RecordForm::function:
      return define(procedures_, SymbolKind::function, p.name, asWritten, refine("FUNCTION", at));
    case RecordForm::defFn:
      return define(procedures_, SymbolKind::defFn, p.name, asWritten, refine("DEF", at));
    case RecordForm::call:
      uses_.push_back({std::string(p.name), refine("CALL", at), true});
      return;
    case RecordForm::constant: {
      Named& n = constants_[std::string(p.name)];
      if (n.written.empty()) n.written.assign(asWritten);
      n.kind = SymbolKind::constant;
      n.uses.push_back(refine(p.name, at));
      return;
    }
    case RecordForm::name: {
      const std::string_view key = withoutParentheses(p.name);
      const Position placed = refine(key, at);
      if (key.starts_with("FN")) {
        uses_.push_back({std::string(key), placed, false});
        return;
      }
      Named& n = variables_[std::string(p.name)];
      if (n.written.empty()) n.written.assign(asWritten);
      n.uses.push_back(placed);
      return;
    }
    case RecordForm::other:
      return;
  }
}

void Analysis::applyFacts() {
  for (std::uint32_t f = 0; f < facts_.size(); ++f) {
    for (const Fact& fact : facts_[f].facts) {
      const Position at{f, fact.line}, end{f, fact.logicalEnd};
      switch (fact.kind) {
        case FactKind::thenBranch:
          branches_.push_back({at, BranchKeyword::gotoKeyword, {fact.name}});
          break;
        case FactKind::restoreBranch:
          branches_.push_back({at, BranchKeyword::restoreKeyword, {fact.name}});
          break;
        case FactKind::runBranch:
          branches_.push_back({at, BranchKeyword::runKeyword, {fact.name}});
          break;
        case FactKind::constantDef: {
          auto it = constants_.find(fact.name);
          if (it == constants_.end()) break;
          takeOut(it->second.uses, at, end);
          if (!it->second.definitions.empty())
            duplicates_.push_back({Severity::error, "duplicate-definition", at,
                                   "constant " + fact.name + " defined again: first at " +
                                       where(it->second.definitions.front())});
          it->second.definitions.push_back(at);
          break;
        }
        case FactKind::typeLetter: {
          auto it = variables_.find(fact.name);
          if (it == variables_.end()) break;
          takeOut(it->second.uses, at, end);
          if (it->second.uses.empty()) variables_.erase(it);
          break;
        }
        case FactKind::labelDef: {
          auto it = variables_.find(fact.name);
          if (it == variables_.end() || !takeOut(it->second.uses, at, end)) break;
          const std::string written = it->second.written;
          if (it->second.uses.empty()) variables_.erase(it);
          define(labels_, SymbolKind::label, fact.name, written, at);
          break;
        }
      }
    }
  }
}

void Analysis::resolveUses() {
  // A name in an expression that a FUNCTION (or SUB, called without CALL) of the files
  // defines is a use of it, not a variable.
  for (auto it = variables_.begin(); it != variables_.end();) {
    auto proc = procedures_.find(std::string(withoutParentheses(it->first)));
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
  return name + ":" + std::to_string(p.line);
}

void Analysis::diagnose(CrossReference& x) {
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
      if (t == "0") continue;  // ON ERROR GOTO 0 turns the trap off
      x.diagnostics.push_back({Severity::error, "undefined-target", b.at,
                               std::string(keywordName(b.keyword)) + " " + t + ": no " +
                                   (number ? "line " : "label ") + t + " in the files read"});
    }
  }
  for (auto& [name, n] : procedures_) {
    if (n.definitions.empty()) {
      if (n.uses.empty()) continue;
      const std::string what = n.kind == SymbolKind::defFn ? "DEF " + name : name;
      x.diagnostics.push_back({Severity::warning, "undefined-procedure", n.uses.front(),
                               what + ": not defined in the files read (it may live in a library)"});
    } else if (n.uses.empty()) {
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
    if (n.uses.size() == 1)
      x.diagnostics.push_back({Severity::note, "single-use-name", n.uses.front(),
                               name + ": occurs once in the program"});
  std::stable_sort(x.diagnostics.begin(), x.diagnostics.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return before(a.at, b.at); });
}

CrossReference Analysis::finish() {
  applyFacts();
  resolveUses();
  std::stable_sort(branches_.begin(), branches_.end(),
                   [](const Branch& a, const Branch& b) { return before(a.at, b.at); });
  CrossReference x;
  x.program = files_.empty() ? std::string() : files_.front().dosName;
  diagnose(x);
  x.files = std::move(files_);
  x.branches = std::move(branches_);
  for (Names* names : {&lines_, &labels_, &procedures_, &constants_, &variables_}) {
    for (auto& [name, n] : *names) {
      SymbolKind kind = names == &lines_     ? SymbolKind::lineNumber
                        : names == &labels_  ? SymbolKind::label
                        : names == &variables_ ? SymbolKind::variable
                        : names == &constants_ ? SymbolKind::constant
                                               : n.kind;
      x.symbols.push_back({name, n.written.empty() ? name : std::move(n.written), kind,
                           std::move(n.definitions), std::move(n.uses)});
    }
    names->clear();
  }
  std::sort(x.symbols.begin(), x.symbols.end(), [](const Symbol& a, const Symbol& b) {
    return std::tie(a.name, a.kind) < std::tie(b.name, b.kind);
  });
  return x;
}

}  // namespace qx::xref
