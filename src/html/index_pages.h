#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "html/line_render.h"
#include "html/page_frame.h"
#include "html/site_plan.h"
#include "xref/cross_reference.h"

namespace qx::html {

// What the run itself tells beside the model: when it ran and with which settings.
struct RunFacts {
  std::string date;                                         // as the listing's headers
  std::vector<std::pair<std::string, std::string>> settings;  // label, value
  std::string currentFolder;  // host paths below it are shown relative to it
};

// The index pages still to be written when writeIndexPages returns: write(i) for each i below
// count, from any thread, one page each.
struct IndexPagesLeft {
  std::size_t count = 0;
  std::function<void(std::size_t)> write;
};

// Makes index.html (and index-2.html, ... when it outgrows the budget): the program, the
// files read, the diagnostics and the sections of the report, each entry linking to its
// definition and its uses. Sets each symbol's entry page in the plan. Full pages are written
// while the entries are placed; the last few are left to the caller, to be written beside
// the source pages.
IndexPagesLeft writeIndexPages(const xref::CrossReference& xref, const RunFacts& facts,
                               const StatementNotes& notes, SitePlan& plan,
                               std::size_t pageBudget, const PageSink& sink, unsigned workers = 1);

}  // namespace qx::html
