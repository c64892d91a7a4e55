#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "html/line_index.h"
#include "html/line_render.h"
#include "html/page_frame.h"
#include "html/site_plan.h"
#include "xref/cross_reference.h"

namespace qx::html {

struct SourcePagesContext {
  const xref::CrossReference& xref;
  const LineIndex& lineIndex;
  SitePlan& plan;
  std::size_t pageBudget;  // bytes a page may hold; a single longer line stands alone
  unsigned workers = 1;    // threads that measure and write, the caller's among them
};

// Measures a file's lines as they will be written (the plan measuring), parts them so that no
// page exceeds the budget, sets the parts in the plan and gathers the file's statement notes.
void planSourceParts(const SourcePagesContext& context, std::uint32_t file,
                     const std::vector<std::string_view>& lines, StatementNotes& notes);

// Writes the pages of a file, its parts as planned; the sink may be called from several
// threads at once (one page each).
void writeSourcePages(const SourcePagesContext& context, std::uint32_t file,
                      const std::vector<std::string_view>& lines, const PageSink& sink);

}  // namespace qx::html
