#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "html/html_text.h"
#include "xref/cross_reference.h"

namespace qx::html {

// A page of the site: a part of a source file's pages, or one of the index pages.
struct PageId {
  static constexpr std::uint32_t kIndex = UINT32_MAX;
  std::uint32_t file = kIndex;  // kIndex for the index pages
  std::uint32_t part = 0;       // from 0
  friend bool operator==(const PageId&, const PageId&) = default;
};

// Where everything lands: the file name of each page, which part of a file holds a line, which
// index page holds a symbol's entry, and the links between them. Measured before the parts and
// pages are known, every link counts as long as it can become, so that a size measured then
// bounds the size written later.
class SitePlan {
 public:
  explicit SitePlan(const xref::CrossReference& xref);

  std::string pageName(PageId page) const;
  std::uint32_t fileCount() const { return static_cast<std::uint32_t>(baseNames_.size()); }

  // The first line of each part of a file, ascending, the first being 1.
  void setParts(std::uint32_t file, std::vector<std::uint32_t> firstLines);
  const std::vector<std::uint32_t>& parts(std::uint32_t file) const { return parts_[file]; }
  std::uint32_t partOf(xref::Position at) const;

  void setEntryPage(std::uint32_t symbol, std::uint32_t indexPage) { entryPages_[symbol] = indexPage; }

  void appendLineHref(std::string& out, PageId from, xref::Position to) const;
  void appendEntryHref(std::string& out, PageId from, std::uint32_t symbol) const;
  void appendLineHref(Measure& out, PageId from, xref::Position to) const;
  void appendEntryHref(Measure& out, PageId from, std::uint32_t symbol) const;
  // The id of a symbol's index entry: a kind letter, '-', the name made safe.
  void appendEntryId(std::string& out, std::uint32_t symbol) const;

 private:
  std::string_view entryId(std::uint32_t symbol) const {
    const std::uint32_t from = symbol == 0 ? 0 : idEnds_[symbol - 1];
    return std::string_view(ids_).substr(from, idEnds_[symbol] - from);
  }
  void setLinePrefixes(std::uint32_t file);

  const xref::CrossReference& xref_;
  std::vector<std::string> baseNames_;             // per file, without ".html"
  std::vector<std::vector<std::uint32_t>> parts_;  // per file
  // Per file and part: what a link to one of its lines starts with ("PROG.BAS.2.html#L"),
  // written for every use in the index.
  std::vector<std::vector<std::string>> linePrefixes_;
  std::vector<std::uint32_t> entryPages_;          // per symbol
  // Every symbol's entry id, one after another; idEnds_[s] is where symbol s's ends.
  std::string ids_;
  std::vector<std::uint32_t> idEnds_;
};

}  // namespace qx::html
