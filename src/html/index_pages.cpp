#include "html/index_pages.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <cstdio>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "html/html_text.h"
#include "html/parallel.h"
#include "platform/signal_free_thread.h"

namespace qx::html {

namespace {

using xref::SymbolKind;

// Filters the entries of the page shown by a part of their name; the links work without it.
constexpr std::string_view kFilterScript =
    "(function(){var f=document.querySelector('.filter');if(!f)return;f.hidden=false;"
    "f.addEventListener('input',function(){var t=f.value.toUpperCase();"
    "document.querySelectorAll('.e[data-n]').forEach(function(e){"
    "e.hidden=t!==''&&e.getAttribute('data-n').indexOf(t)<0;});});})();";

constexpr std::size_t kFrameRoom = 32 * 1024;

// The report's eight groups, by the mark at the name's start or end.
int variableGroup(const xref::Symbol& s) {
  const std::string_view n = s.name;
  if (s.kind == SymbolKind::constant || (!n.empty() && n.front() == '%')) return 0;
  if (n.size() >= 2 && n.substr(n.size() - 2) == "$$") return 2;
  if (!n.empty()) {
    switch (n.back()) {
      case '$': return 1;
      case '%': return 3;
      case '!': return 4;
      case '#': return 5;
      case '@': return 6;
      default: break;
    }
  }
  return 7;
}

// Joins a thread still running when the scope is left by an exception.
class JoinOnExit {
 public:
  explicit JoinOnExit(std::thread& thread) : thread_(thread) {}
  JoinOnExit(const JoinOnExit&) = delete;
  JoinOnExit& operator=(const JoinOnExit&) = delete;
  ~JoinOnExit() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread& thread_;
};

// The pages of the index, filled block by block: a page that would outgrow the budget is
// written out and the next begun, the section it was in named again at its top. The blocks
// are moved, not copied, onto their page: a page's bytes are joined only when it is framed.
class IndexBook {
  using Blocks = std::vector<std::string>;

 public:
  IndexBook(const SitePlan& plan, std::size_t budget, const PageSink& sink, std::string program,
            unsigned workers)
      : plan_(plan),
        // Room for the head, contents and navigation beside the entries.
        budget_(budget > 2 * kFrameRoom ? budget - kFrameRoom : budget / 2),
        sink_(sink),
        program_(std::move(program)),
        workers_(workers) {}

  std::uint32_t page() const { return page_; }
  PageId pageId() const { return {PageId::kIndex, page_}; }

  void section(const std::string& id, const std::string& title) {
    add("<h2 id=\"" + id + "\">" + title + "</h2>\n");
    contents_.emplace_back(id, title, page_);
    sectionTitle_ = title;
  }
  void subsection(const std::string& title) { add("<h3>" + title + "</h3>\n"); }

  // Starts a new page first when the block does not fit.
  void add(std::string block) {
    if (bodySize_ > 0 && bodySize_ + block.size() > budget_) turnPage();
    bodySize_ += block.size();
    body_.push_back(std::move(block));
  }

  IndexBook(const IndexBook&) = delete;
  IndexBook& operator=(const IndexBook&) = delete;
  ~IndexBook() { stopWriter(); }

  // The first page last: it carries the head and contents, known only now.
  void finish(std::string head) {
    if (page_ > 0) send({page_, false, std::move(body_)});
    stopWriter();
    if (error_) std::rethrow_exception(error_);
    head_ = std::move(head);
    write({0, page_ > 0, {}});
  }

 private:
  struct Pending {
    std::uint32_t page = 0;
    bool hasNext = false;
    Blocks body;  // empty for the first page, written last from first_
  };
  // Full pages waiting for the writer; the placing waits when this many do.
  static constexpr std::size_t kMostWaiting = 2;

  void turnPage() {
    if (page_ == 0) {
      first_ = std::move(body_);
    } else {
      send({page_, true, std::move(body_)});
    }
    body_.clear();
    bodySize_ = 0;
    ++page_;
    if (!sectionTitle_.empty()) add("<h2>" + sectionTitle_ + " (continued)</h2>\n");
  }

  // With more than one worker a full page is framed and written on a thread of its own while
  // the entries go on being made and placed here.
  void send(Pending page) {
    if (workers_ < 2) return write(page);
    if (!writer_.joinable()) {
      try {
        writer_ = platform::startSignalFreeThread([this] { drain(); });
      } catch (const std::system_error&) {
        return write(page);  // no thread to be had: written here
      }
    }
    std::unique_lock<std::mutex> hold(lock_);
    room_.wait(hold, [&] { return waiting_.size() < kMostWaiting || error_; });
    if (error_) std::rethrow_exception(error_);
    waiting_.push_back(std::move(page));
    ready_.notify_one();
  }

  void drain() {
    for (;;) {
      Pending page;
      {
        std::unique_lock<std::mutex> hold(lock_);
        ready_.wait(hold, [&] { return !waiting_.empty() || closed_; });
        if (waiting_.empty()) return;
        page = std::move(waiting_.front());
        waiting_.pop_front();
        room_.notify_one();
      }
      try {
        write(page);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(lock_);
        error_ = std::current_exception();
        room_.notify_all();
        return;
      }
    }
  }

  void stopWriter() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      closed_ = true;
    }
    ready_.notify_one();
    if (writer_.joinable()) writer_.join();
  }

  void write(const Pending& p) const {
    if (p.page == 0) {
      sink_("index.html", firstPage(head_, p.hasNext));
    } else {
      sink_(plan_.pageName({PageId::kIndex, p.page}), framed(p.page, p.hasNext, p.body));
    }
  }

  static void join(std::string& out, const Blocks& blocks) {
    std::size_t size = out.size();
    for (const auto& b : blocks) size += b.size();
    out.reserve(size + 1024);
    for (const auto& b : blocks) out += b;
  }

  std::string navigation(std::uint32_t page, bool hasNext) const {
    std::string nav = "<nav><a href=\"index.html\">Index</a>";
    if (page > 0)
      nav += " &middot; <a href=\"" + plan_.pageName({PageId::kIndex, page - 1}) + "\">previous</a>";
    if (hasNext)
      nav += " &middot; <a href=\"" + plan_.pageName({PageId::kIndex, page + 1}) + "\">next</a>";
    nav += " &middot; page " + std::to_string(page + 1) + "</nav>\n";
    return nav;
  }

  std::string framed(std::uint32_t page, bool hasNext, const Blocks& body) const {
    std::string out;
    beginPage(out, program_ + " - index, page " + std::to_string(page + 1));
    out += navigation(page, hasNext);
    out += "<input class=\"filter\" type=\"search\" placeholder=\"Filter names\" hidden>\n";
    join(out, body);
    endPage(out, kFilterScript);
    return out;
  }

  std::string firstPage(const std::string& head, bool hasNext) const {
    std::string out;
    beginPage(out, program_ + " - cross-reference");
    out += navigation(0, hasNext);
    out += head;
    out += "<h2>Contents</h2>\n<ul>\n";
    for (const auto& [id, title, page] : contents_) {
      out += "<li><a href=\"" + (page == 0 ? std::string() : plan_.pageName({PageId::kIndex, page})) +
             "#" + id + "\">" + title + "</a></li>\n";
    }
    out += "</ul>\n<input class=\"filter\" type=\"search\" placeholder=\"Filter names\" hidden>\n";
    join(out, page_ == 0 ? body_ : first_);
    endPage(out, kFilterScript);
    return out;
  }

  const SitePlan& plan_;
  std::size_t budget_;
  const PageSink& sink_;
  std::string program_;
  unsigned workers_;
  std::uint32_t page_ = 0;
  Blocks body_, first_;
  std::size_t bodySize_ = 0;
  std::string sectionTitle_;
  std::vector<std::tuple<std::string, std::string, std::uint32_t>> contents_;
  std::string head_;
  std::thread writer_;
  std::mutex lock_;
  std::condition_variable ready_, room_;  // a page waits; there is room for one more
  std::deque<Pending> waiting_;
  bool closed_ = false;
  std::exception_ptr error_;
};

class IndexWriter {
  using Blocks = std::vector<std::string>;

 public:
  IndexWriter(const xref::CrossReference& xref, const RunFacts& facts, const StatementNotes& notes,
              const BranchGroups& branches, const SymbolLists& lists, SitePlan& plan,
              std::size_t budget, const PageSink& sink, unsigned workers)
      : xref_(xref), facts_(facts), notes_(notes), branches_(branches), lists_(lists), plan_(plan),
        book_(plan, budget, sink, xref.program, workers),
        chunk_(budget / 4),
        workers_(workers),
        makers_(workers) {}

  void write() {
    // The statements are grouped on a thread of their own while the sections before them are
    // made, which then have one maker fewer.
    Prepared prepared;
    std::exception_ptr prepareError;
    const auto prepareAll = [&] {
      try {
        prepared = prepare(1);
      } catch (...) {
        prepareError = std::current_exception();
      }
    };
    std::thread preparer;
    if (workers_ > 2) {
      try {
        preparer = platform::startSignalFreeThread(prepareAll);
      } catch (const std::system_error&) {
        // no thread to be had: grouped here first
      }
    }
    const JoinOnExit joinPreparer(preparer);
    if (preparer.joinable()) {
      makers_ = workers_ - 1;
    } else {
      prepared = prepare(workers_);
    }
    files();
    diagnostics();
    book_.section("labels", "Labels and line numbers");
    entries(lists_.labels);
    branches(branches_);
    book_.section("functions", "Functions");
    entries(lists_.functions);
    book_.section("procedures", "Procedures");
    entries(lists_.procedures);
    if (preparer.joinable()) preparer.join();
    if (prepareError) std::rethrow_exception(prepareError);
    makers_ = workers_;
    statements("metastatements", "Metastatements", prepared.metastatements);
    statements("other", "Other items (SHARED, STATIC, LOCAL)", prepared.declarations);
    variables();
    book_.finish(head());
  }

 private:
  std::string head() const {
    std::string out = "<h1>";
    appendText(out, xref_.program);
    out += "</h1>\n<table>\n<tr><th>Date</th><td>";
    appendText(out, facts_.date);
    out += "</td></tr>\n";
    for (const auto& [label, value] : facts_.settings) {
      out += "<tr><th>";
      appendText(out, label);
      out += "</th><td>";
      appendText(out, value);
      out += "</td></tr>\n";
    }
    out += "</table>\n";
    return out;
  }

  // A path below the current folder as the user would type it from there.
  std::string shownPath(const std::string& hostPath) const {
    const std::string& base = facts_.currentFolder;
    if (base.empty() || hostPath.size() <= base.size() + 1 || hostPath.compare(0, base.size(), base) != 0)
      return hostPath;
    if (base.back() == '/') return hostPath.substr(base.size());
    return hostPath[base.size()] == '/' ? hostPath.substr(base.size() + 1) : hostPath;
  }

  void files() {
    book_.section("files", "Files read");
    std::string out = "<table>\n<tr><th>File</th><th>Host path</th><th>Included at</th></tr>\n";
    for (std::uint32_t i = 0; i < xref_.files.size(); ++i) {
      const auto& f = xref_.files[i];
      out += "<tr><td><a href=\"";
      plan_.appendLineHref(out, book_.pageId(), {i, 1});
      out += "\">";
      appendText(out, f.dosName);
      out += "</a></td><td>";
      appendText(out, shownPath(f.hostPath));
      out += "</td><td>";
      if (f.includedFrom >= 0 && static_cast<std::size_t>(f.includedFrom) < xref_.files.size()) {
        const auto from = static_cast<std::uint32_t>(f.includedFrom);
        out += "<a href=\"";
        plan_.appendLineHref(out, book_.pageId(), {from, f.includedAtLine});
        out += "\">";
        appendText(out, xref_.files[from].dosName);
        out += " line " + std::to_string(f.includedAtLine) + "</a>";
      } else {
        out += "main source";
      }
      out += "</td></tr>\n";
    }
    out += "</table>\n";
    book_.add(std::move(out));
  }

  void diagnostics() {
    book_.section("diagnostics", "Diagnostics");
    if (xref_.diagnostics.empty()) book_.add("<p>None.</p>\n");
    std::string out;
    for (const auto& d : xref_.diagnostics) {
      out = "<div class=\"e\"><a href=\"";
      plan_.appendLineHref(out, book_.pageId(), d.at);
      out += "\">";
      if (d.at.file < xref_.files.size()) appendText(out, xref_.files[d.at.file].dosName);
      out += ':' + std::to_string(d.at.line) + "</a> ";
      out += xref::severityName(d.severity);
      out += ": ";
      appendText(out, d.message);
      out += " [";
      appendText(out, d.code);
      out += "]</div>\n";
      book_.add(std::move(out));
    }
  }

  // The entries are written side by side a batch at a time, then placed in order: only the
  // placing knows their pages, and their own links lead only into the source pages.
  void entries(const std::vector<std::uint32_t>& list) {
    emit(
        list.size(), [&](std::size_t i) { return entry(list[i]); },
        [&](std::size_t i) { return list[i]; });
  }

  // Blocks 0 .. count-1 made by `make` on the workers and placed in order here while the
  // next ones are made, at most kAhead of them waiting. They are handed over a batch of
  // entries at a time: one handing for each entry cost more than most entries take to make.
  template <class Make, class SymbolOf>
  void emit(std::size_t count, const Make& make, const SymbolOf& symbolOf) {
    if (count == 0) book_.add("<p>None.</p>\n");
    constexpr std::size_t kBatch = 32;
    constexpr std::size_t kAhead = 2048 / kBatch;
    const std::size_t batches = (count + kBatch - 1) / kBatch;
    std::vector<std::vector<Blocks>> slots(std::min(batches, kAhead));
    makeInOrder(
        batches, makers_, slots.size(),
        [&](std::size_t slot, std::size_t b) {
          auto& made = slots[slot];
          made.resize(std::min(kBatch, count - b * kBatch));
          for (std::size_t k = 0; k < made.size(); ++k) made[k] = make(b * kBatch + k);
        },
        [&](std::size_t slot, std::size_t b) {
          auto& made = slots[slot];
          for (std::size_t k = 0; k < made.size(); ++k) {
            place(made[k], symbolOf(b * kBatch + k));
            made[k].clear();
          }
        });
  }

  // "MAIN.BAS: 3 17 · PART2.INC: 5": positions by file as they come, each line a link. A list
  // too long for one page goes on in entries headed continuedEntry(name).
  void positions(std::string& out, const xref::PositionList& list, std::string_view name,
                 Blocks& done) const {
    bool first = true;
    xref::Position last{UINT32_MAX, 0};
    for (const auto& at : list) {
      if (at == last) continue;
      if (out.size() > chunk_) {
        out += "</div>\n";
        done.push_back(std::move(out));
        out = continuedEntry(name);
        last.file = UINT32_MAX;
        first = true;
      }
      if (at.file != last.file) {
        if (!first) out += " &middot; ";
        out += "<span class=\"f\">";
        if (at.file < xref_.files.size()) appendText(out, xref_.files[at.file].dosName);
        out += ":</span>";
      }
      first = false;
      last = at;
      // Unquoted, as on the source pages: an href holds none of the characters that need it.
      out += std::string_view(" <a href=");
      plan_.appendLineHref(out, kIndexPage, at);
      out += '>';
      appendNumber(out, at.line);
      out += std::string_view("</a>");
    }
  }

  // An entry's blocks into the book; the symbol's entry is on the page its first landed on.
  void place(Blocks& blocks, std::uint32_t symbol) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      book_.add(std::move(blocks[i]));
      if (i == 0 && symbol != kNoEntry) plan_.setEntryPage(symbol, book_.page());
    }
  }

  // About what an entry of so many positions takes, so that its text is not moved as it
  // grows (a list longer than one entry holds goes on in another).
  std::size_t roomFor(std::size_t positions, std::size_t name) const {
    constexpr std::size_t kLink = 48;  // " <a href=PROG.BAS.12.html#L1234>1234</a>"
    return std::min(chunk_ + 256, 256 + 3 * name + kLink * positions);
  }

  std::string continuedEntry(std::string_view name) const {
    std::string out = "<div class=\"e\"><span class=\"nm\">";
    appendText(out, name);
    out += "</span> <span class=\"k\">(continued)</span>";
    return out;
  }

  Blocks entry(std::uint32_t s) const {
    Blocks done;
    const xref::Symbol& symbol = xref_.symbols[s];
    // The entry's page is known once it is placed, and its links name only source pages.
    std::string out;
    out.reserve(roomFor(symbol.definitions.size() + symbol.uses.size(), symbol.name.size()));
    out += "<div class=\"e\" id=\"";
    plan_.appendEntryId(out, s);
    out += "\" data-n=\"";
    appendText(out, symbol.name);
    out += "\"><span class=\"nm\">";
    const bool defined = !symbol.definitions.empty();
    // Shown as the definition writes it (ReadStock), filtered by the listing's upper case.
    const std::string_view shown = symbol.written.empty() ? symbol.name : symbol.written;
    if (defined) {
      out += "<a href=\"";
      plan_.appendLineHref(out, kIndexPage, *symbol.definitions.begin());
      out += "\">";
      appendText(out, shown);
      out += "</a>";
    } else if (symbol.kind == SymbolKind::variable) {
      appendText(out, shown);
    } else {
      out += "<span class=\"nd\">";
      appendText(out, shown);
      out += "</span>";
    }
    out += "</span> <span class=\"k\">";
    out += xref::kindName(symbol.kind);
    out += "</span>";
    if (defined) {
      out += " defined ";
      positions(out, symbol.definitions, symbol.name, done);
    } else if (symbol.kind != SymbolKind::variable) {
      out += " <span class=\"nd\">not defined in the files read</span>";
    }
    if (!symbol.uses.empty()) {
      out += defined ? "; used " : " used ";
      positions(out, symbol.uses, symbol.name, done);
    } else if (symbol.kind != SymbolKind::variable) {
      out += "; never used";
    }
    out += "</div>\n";
    done.push_back(std::move(out));
    return done;
  }

  // The same statement written in several places is one entry, the entries by their text.
  using StatementGroups = std::vector<std::pair<std::string, xref::PositionList>>;

  // The statement groups, made side by side.
  struct Prepared {
    StatementGroups metastatements, declarations;
  };

  Prepared prepare(unsigned workers) const {
    Prepared p;
    forEachParallel(2, workers, [&](std::size_t job) {
      if (job == 0) p.metastatements = groupStatements(notes_.metastatements);
      if (job == 1) p.declarations = groupStatements(notes_.declarations);
    });
    return p;
  }

  void branches(const BranchGroups& g) {
    book_.section("branches", "GOTO, GOSUB, RETURN and RESUME targets");
    const auto make = [&](std::size_t k) {
      xref::PositionList from;
      for (std::size_t j = g.groups[k].first; j < g.groups[k].second; ++j)
        from.push_back(xref_.branches[g.uses[j].order].at);
      const std::string_view keyword = g.uses[g.groups[k].first].keyword;
      const std::string_view target = g.uses[g.groups[k].first].target;
      std::string out;
      out.reserve(roomFor(from.size(), target.size()));
      out += "<div class=\"e\" data-n=\"";
      appendText(out, target);
      out += "\"><span class=\"nm\">";
      out += keyword;
      out += ' ';
      const auto found = g.targets.find(target);
      if (found != g.targets.end() && !xref_.symbols[found->second].definitions.empty()) {
        out += "<a class=\"n\" href=\"";
        plan_.appendLineHref(out, kIndexPage, *xref_.symbols[found->second].definitions.begin());
        out += "\">";
        appendText(out, target);
        out += "</a></span>";
      } else {
        out += "<span class=\"nd\">";
        appendText(out, target);
        out += "</span></span> <span class=\"nd\">not defined in the files read</span>";
      }
      out += " from ";
      Blocks blocks;
      positions(out, from, target, blocks);
      out += "</div>\n";
      blocks.push_back(std::move(out));
      return blocks;
    };
    emit(g.groups.size(), make, [](std::size_t) { return kNoEntry; });
  }

  static StatementGroups groupStatements(const std::vector<StatementNote>& list) {
    std::vector<std::pair<std::string, std::uint32_t>> keys;
    keys.reserve(list.size());
    for (std::uint32_t n = 0; n < list.size(); ++n) {
      std::string key = list[n].text;
      for (char& c : key) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
      keys.emplace_back(std::move(key), n);
    }
    std::sort(keys.begin(), keys.end());
    StatementGroups byText;
    for (auto& [key, n] : keys) {
      if (byText.empty() || byText.back().first != key) byText.emplace_back(std::move(key), xref::PositionList{});
      byText.back().second.push_back(list[n].at);
    }
    return byText;
  }

  void statements(const std::string& id, const std::string& title, const StatementGroups& byText) {
    book_.section(id, title);
    const auto make = [&](std::size_t i) {
      const auto& [text, at] = byText[i];
      std::string out;
      out.reserve(roomFor(at.size(), 2 * text.size()));
      out += "<div class=\"e\" data-n=\"";
      appendText(out, text);
      out += "\"><span class=\"nm\">";
      appendText(out, text);
      out += "</span> at ";
      Blocks blocks;
      positions(out, at, text, blocks);
      out += "</div>\n";
      blocks.push_back(std::move(out));
      return blocks;
    };
    emit(byText.size(), make, [](std::size_t) { return kNoEntry; });
  }

  void variables() {
    static constexpr std::string_view kGroups[] = {
        "Named constants",           "String variables",
        "Flex-string variables",     "Integer variables",
        "Single-precision variables", "Double-precision variables",
        "BCD variables",             "Other names (no suffix, other suffixes, arrays)"};
    book_.section("variables", "Variables");
    for (int g = 0; g < 8; ++g) {
      book_.subsection(std::string(kGroups[g]));
      entries(lists_.variables[g]);
    }
  }

  const xref::CrossReference& xref_;
  const RunFacts& facts_;
  const StatementNotes& notes_;
  const BranchGroups& branches_;
  const SymbolLists& lists_;
  SitePlan& plan_;
  IndexBook book_;
  std::size_t chunk_;  // an entry's bytes before its list goes on in a continued entry
  unsigned workers_;
  unsigned makers_;  // the threads that make entries now
  static constexpr std::uint32_t kNoEntry = UINT32_MAX;
  // Where the index's links start from: never a source page, so every link names its page.
  static constexpr PageId kIndexPage{PageId::kIndex, 0};
};

}  // namespace

void findBranchTargets(const xref::CrossReference& xref, BranchGroups& g) {
  auto& targets = g.targets;
  targets.reserve(xref.symbols.size());
  for (std::uint32_t s = 0; s < xref.symbols.size(); ++s) {
    const auto kind = xref.symbols[s].kind;
    if (kind == SymbolKind::lineNumber || kind == SymbolKind::label)
      targets.emplace(std::string_view(xref.symbols[s].name), s);
  }
}

void groupBranchUses(const xref::CrossReference& xref, BranchGroups& g) {
  // The uses are sorted by number: each keyword and target stands for its rank by name.
  std::vector<BranchUse>& uses = g.uses;
  std::unordered_map<std::string_view, std::uint32_t> named;  // each text to its first seen
  std::vector<std::string_view> texts;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ids;     // (keyword, target) per use
  for (std::uint32_t i = 0; i < xref.branches.size(); ++i) {
    const auto& b = xref.branches[i];
    const std::string_view keyword = xref::keywordName(b.keyword);
    for (const auto& t : b.targets) {
      uses.push_back({keyword, t, i});
      std::uint32_t pair[2];
      for (int k = 0; k < 2; ++k) {
        const std::string_view text = k == 0 ? keyword : std::string_view(t);
        const auto [it, added] = named.emplace(text, static_cast<std::uint32_t>(texts.size()));
        if (added) texts.push_back(text);
        pair[k] = it->second;
      }
      ids.emplace_back(pair[0], pair[1]);
    }
  }
  std::vector<std::uint32_t> byName(texts.size());
  for (std::uint32_t k = 0; k < byName.size(); ++k) byName[k] = k;
  std::sort(byName.begin(), byName.end(),
            [&](std::uint32_t a, std::uint32_t b) { return texts[a] < texts[b]; });
  std::vector<std::uint64_t> rank(texts.size());
  for (std::uint32_t r = 0; r < byName.size(); ++r) rank[byName[r]] = r;
  // keyword rank, target rank, use: 20 bits for each rank, 24 for the use (below 2^24 uses
  // the sort is by number alone; beyond, by the texts as before).
  if (uses.size() < (1u << 24) && texts.size() < (1u << 20)) {
    std::vector<std::uint64_t> keys(uses.size());
    for (std::size_t u = 0; u < uses.size(); ++u)
      keys[u] = rank[ids[u].first] << 44 | rank[ids[u].second] << 24 | u;
    std::sort(keys.begin(), keys.end());
    std::vector<BranchUse> sorted;
    sorted.reserve(uses.size());
    for (std::uint64_t key : keys) sorted.push_back(uses[key & ((1u << 24) - 1)]);
    uses = std::move(sorted);
  } else {
    std::sort(uses.begin(), uses.end(), [](const BranchUse& a, const BranchUse& b) {
      return std::tie(a.keyword, a.target, a.order) < std::tie(b.keyword, b.target, b.order);
    });
  }
  for (std::size_t i = 0; i < uses.size();) {
    std::size_t j = i;
    while (j < uses.size() && uses[j].keyword == uses[i].keyword && uses[j].target == uses[i].target) ++j;
    g.groups.emplace_back(i, j);
    i = j;
  }
}

void listSymbols(const xref::CrossReference& xref, SymbolLists& lists) {
  for (std::uint32_t s = 0; s < xref.symbols.size(); ++s) {
    const xref::Symbol& symbol = xref.symbols[s];
    switch (symbol.kind) {
      case SymbolKind::lineNumber:
      case SymbolKind::label: lists.labels.push_back(s); break;
      case SymbolKind::function:
      case SymbolKind::defFn: lists.functions.push_back(s); break;
      case SymbolKind::sub: lists.procedures.push_back(s); break;
      case SymbolKind::variable:
      case SymbolKind::constant: lists.variables[variableGroup(symbol)].push_back(s); break;
    }
  }
}

void writeIndexPages(const xref::CrossReference& xref, const RunFacts& facts,
                     const StatementNotes& notes, const BranchGroups& branches,
                     const SymbolLists& lists, SitePlan& plan, std::size_t pageBudget,
                     const PageSink& sink, unsigned workers) {
  IndexWriter(xref, facts, notes, branches, lists, plan, pageBudget, sink, workers).write();
}

}  // namespace qx::html
