#pragma once

#include <cstddef>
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

// Writes index.html (and index-2.html, ... when it outgrows the budget): the program, the
// files read, the diagnostics and the sections of the report, each entry linking to its
// definition and its uses. Sets each symbol's entry page in the plan.
void writeIndexPages(const xref::CrossReference& xref, const RunFacts& facts,
                     const StatementNotes& notes, SitePlan& plan, std::size_t pageBudget,
                     const PageSink& sink, unsigned workers = 1);

}  // namespace qx::html
