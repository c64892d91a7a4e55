/*
 * Supplies the site tests with a fixed demo program and a way to check the pages built from it.
 * The sources and the model are written separately and must agree line by line, since links and
 * entries come from the model while the text comes from the sources. A test passes both to
 * buildSite, with readerOf serving the texts and a MemorySite's sink collecting the pages, and
 * then has brokenLinks compare hrefs with ids across the whole site.
 */
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "html/site.h"
#include "xref/cross_reference.h"

// A small program of two files, its model written by hand, and a site kept in memory.
namespace qx::html::testing {

inline std::map<std::string, std::string> demoSources() {
  return {
      {"/src/MAIN.BAS",
       "' demo <main> & \"quotes\"\r\n"
       "$INCLUDE \"PART2.INC\"\r\n"
       "10 A$ = \"GOSUB 100\": GOSUB 100\r\n"
       "GOTO 1200\r\n"
       "CALL ReadStock(A$)\r\n"
       "100 PRINT A$: RETURN\r\n"},
      {"/src/PART2.INC", "SUB ReadStock(S$)\r\n  PRINT S$ ' caf\x82\r\nEND SUB\r\n"},
  };
}

inline xref::CrossReference demoModel() {
  using xref::SymbolKind;
  xref::CrossReference x;
  x.program = "MAIN.BAS";
  x.files = {{"MAIN.BAS", "/src/MAIN.BAS", -1, 0}, {"PART2.INC", "/src/PART2.INC", 0, 2}};
  // Tests reach into this list by index (1 is line number 100, 2 is A$), so new symbols belong at
  // the end.
  x.symbols = {
      {"10", "10", SymbolKind::lineNumber, {{0, 3}}, {}},
      {"100", "100", SymbolKind::lineNumber, {{0, 6}}, {{0, 3}}},
      {"A$", "A$", SymbolKind::variable, {}, {{0, 3}, {0, 5}, {0, 6}}},
      {"READSTOCK", "ReadStock", SymbolKind::sub, {{1, 1}}, {{0, 5}}},
      {"S$", "S$", SymbolKind::variable, {}, {{1, 1}, {1, 2}}},
  };
  x.branches = {{{0, 3}, xref::BranchKeyword::gosubKeyword, {"100"}},
                {{0, 4}, xref::BranchKeyword::gotoKeyword, {"1200"}}};
  x.diagnostics = {{xref::Severity::error, "undefined-target", {0, 4},
                    "GOTO 1200: no line 1200 in the files read"}};
  return x;
}

inline RunFacts demoFacts() { return {"12-21-2026", {{"Printer", "LPT1"}}, "/src"}; }

// Pages by name, as the sink got them.
struct MemorySite {
  std::map<std::string, std::string> pages;
  std::mutex lock;  // the pages may come from several threads
  // The sink holds a pointer to this object, which must stay in place while the sink is in use. A
  // page sent twice under one name keeps the later text.
  PageSink sink() {
    return [this](const std::string& name, const std::string& html) {
      const std::lock_guard<std::mutex> hold(lock);
      pages[name] = html;
    };
  }
};

inline SourceReader readerOf(std::map<std::string, std::string> sources) {
  // The map is captured by value, so the reader may outlive the argument; a path not in it throws
  // std::out_of_range.
  return [sources](const xref::SourceFile& f) { return sources.at(f.hostPath); };
}

// The values of every `attribute="..."` or unquoted `attribute=...` of a page, in order.
inline std::vector<std::string> attributeValues(const std::string& html, const std::string& attribute) {
  std::vector<std::string> values;
  // The leading blank keeps a longer name that ends the same way, such as data-id for id, from
  // matching.
  const std::string key = " " + attribute + "=";
  for (std::size_t at = html.find(key); at != std::string::npos; at = html.find(key, at + 1)) {
    std::size_t from = at + key.size();
    const bool quoted = from < html.size() && html[from] == '"';
    if (quoted) ++from;
    const std::size_t end = quoted ? html.find('"', from) : html.find_first_of(" >", from);
    values.push_back(html.substr(from, end - from));
  }
  return values;
}

// Every href of every page that does not name an existing page and an id on it.
inline std::vector<std::string> brokenLinks(const MemorySite& site) {
  // Ids of all pages are gathered first, because a link may lead to a page that comes later in the
  // map.
  std::map<std::string, std::set<std::string>> ids;
  for (const auto& [name, html] : site.pages)
    for (const auto& id : attributeValues(html, "id")) ids[name].insert(id);
  std::vector<std::string> broken;
  for (const auto& [name, html] : site.pages) {
    for (const auto& href : attributeValues(html, "href")) {
      const std::size_t hash = href.find('#');
      // "#L6" has its hash at 0 and means the page it stands on; "index.html" has none, so npos
      // takes the whole href as the page.
      const std::string page = hash == 0 ? name : href.substr(0, hash);
      const bool ok = site.pages.count(page) > 0 &&
                      (hash == std::string::npos || ids[page].count(href.substr(hash + 1)) > 0);
      if (!ok) broken.push_back(name + " -> " + href);
    }
  }
  return broken;
}

}  // namespace qx::html::testing
