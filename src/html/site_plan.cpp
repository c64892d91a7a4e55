/*
 * Decides the names of pages and entries and writes the links between them. The constructor fixes
 * a base name for each file and an id for each symbol, with every file starting as one part.
 * setParts later records where a file's parts begin, and links to its lines then follow that
 * division. The overloads taking a Measure give an upper bound on a link's length, which needs
 * only names and can be had before the parts are known.
 */
#include "html/site_plan.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "html/html_text.h"
#include "text/basic_text.h"

namespace qx::html {

namespace {

// Longer than any part or page number can be written ("." or "-" and nine digits).
constexpr std::string_view kNumberRoom = "-999999999";

char kindLetter(xref::SymbolKind kind) {
  switch (kind) {
    case xref::SymbolKind::lineNumber: return 'n';
    case xref::SymbolKind::label: return 'l';
    case xref::SymbolKind::sub: return 's';
    case xref::SymbolKind::function: return 'f';
    case xref::SymbolKind::defFn: return 'd';
    case xref::SymbolKind::constant: return 'k';
    case xref::SymbolKind::variable: return 'v';
  }
  return 'v';
}

// The index pages are "index.html", "index-2.html", ...: a source named so steps aside.
bool clashesWithIndex(const std::string& name) {
  // Compared in upper case, so that names differing only in case also count as a clash, as they
  // would on a file system that ignores case.
  const std::string upper = text::toUpper(name);
  return upper == "INDEX" || upper.rfind("INDEX-", 0) == 0;
}

}  // namespace

SitePlan::SitePlan(const xref::CrossReference& xref)
    : xref_(xref),
      parts_(xref.files.size()),
      linePrefixes_(xref.files.size()),
      entryPages_(xref.symbols.size(), 0) {
  std::set<std::string> taken;
  for (std::uint32_t i = 0; i < xref.files.size(); ++i) {
    // The page is named after the file, without the drive and folders of its DOS name.
    std::string_view dosName = xref.files[i].dosName;
    const std::size_t cut = dosName.find_last_of(":\\/");
    // A name that ends in a separator is kept whole, as cutting it would leave nothing.
    if (cut != std::string_view::npos && cut + 1 < dosName.size()) dosName.remove_prefix(cut + 1);
    std::string name = safeFileName(dosName);
    if (clashesWithIndex(name)) name.insert(name.begin(), '_');
    // A file opened twice (included from two places) has a page for each opening.
    if (!taken.insert(text::toUpper(name)).second) {
      // The file's position in the list tells the openings apart: the second of two at positions 0
      // and 3 gets "-3".
      name += '-';
      name += std::to_string(i);
      taken.insert(text::toUpper(name));
    }
    baseNames_.push_back(std::move(name));
    parts_[i] = {1};
    setLinePrefixes(i);
  }
  // Ids are written for each link to an entry: made once here.
  idEnds_.reserve(xref.symbols.size());
  for (const xref::Symbol& symbol : xref.symbols) {
    ids_ += kindLetter(symbol.kind);
    ids_ += '-';
    appendIdPart(ids_, symbol.name);
    // All ids lie end to end in one string, and this is where the symbol's own id stops. A first
    // variable named A gives "v-A" and an end of 3.
    idEnds_.push_back(static_cast<std::uint32_t>(ids_.size()));
  }
}

// Prepares all but the line number of each link: NAME.html#L for the first part, NAME.2.html#L for
// the second. The names must match those of pageName, or links lead nowhere.
void SitePlan::setLinePrefixes(std::uint32_t file) {
  auto& prefixes = linePrefixes_[file];
  prefixes.clear();
  for (std::uint32_t part = 0; part < parts_[file].size(); ++part) {
    std::string prefix = baseNames_[file];
    if (part > 0) {
      prefix += '.';
      appendNumber(prefix, part + 1);
    }
    prefix += ".html#L";
    prefixes.push_back(std::move(prefix));
  }
}

std::string SitePlan::pageName(PageId page) const {
  std::string name = page.file == PageId::kIndex ? "index" : baseNames_[page.file];
  if (page.part > 0) {
    name += page.file == PageId::kIndex ? '-' : '.';
    name += std::to_string(page.part + 1);
  }
  name += ".html";
  return name;
}

// The first lines must be in ascending order, as partOf searches them by halves. Line links
// written before this call follow the old division.
void SitePlan::setParts(std::uint32_t file, std::vector<std::uint32_t> firstLines) {
  if (firstLines.empty()) firstLines = {1};
  parts_[file] = std::move(firstLines);
  setLinePrefixes(file);
}

std::uint32_t SitePlan::partOf(xref::Position at) const {
  if (at.file >= parts_.size()) return 0;
  const auto& starts = parts_[at.file];
  const auto after = std::upper_bound(starts.begin(), starts.end(), at.line);
  return after == starts.begin() ? 0 : static_cast<std::uint32_t>(after - starts.begin() - 1);
}

void SitePlan::appendLineHref(std::string& out, PageId from, xref::Position to) const {
  // For a file outside the list nothing is written, and the measuring overload adds nothing
  // either.
  if (to.file >= baseNames_.size()) return;
  const PageId page{to.file, partOf(to)};
  // Within one page the fragment alone is enough.
  out += page == from ? std::string_view("#L") : std::string_view(linePrefixes_[to.file][page.part]);
  appendNumber(out, to.line);
}

void SitePlan::appendEntryHref(std::string& out, PageId from, std::uint32_t symbol) const {
  const std::uint32_t page = entryPages_[symbol];
  if (!(PageId{PageId::kIndex, page} == from)) {
    out += "index";
    if (page > 0) {
      out += '-';
      appendNumber(out, page + 1);
    }
    out += ".html";
  }
  out += '#';
  appendEntryId(out, symbol);
}

void SitePlan::appendLineHref(Measure& out, PageId, xref::Position to) const {
  if (to.file >= baseNames_.size()) return;
  // Room for the longest part number and ten digits of line number: a base name of 8 characters
  // counts as 8 + 10 + 7 + 10 = 35.
  out.size += baseNames_[to.file].size() + kNumberRoom.size() + sizeof ".html#L" - 1 + 10;
}

void SitePlan::appendEntryHref(Measure& out, PageId, std::uint32_t symbol) const {
  // The id's size as appendEntryId writes it: a letter, '-', the name with its escapes.
  std::size_t id = 2;
  for (char c : xref_.symbols[symbol].name) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // An escaped character takes three places, so A$ gives an id of 2 + 1 + 3 = 6. This must stay
    // in step with appendIdPart, or the bound may fall short.
    id += plain ? 1 : 3;
  }
  // The page name is counted even for a link within the page, which keeps this a bound whichever
  // page the entry lands on.
  out.size += sizeof "index.html#" - 1 + kNumberRoom.size() + id;
}

void SitePlan::appendEntryId(std::string& out, std::uint32_t symbol) const {
  out += entryId(symbol);
}

}  // namespace qx::html
