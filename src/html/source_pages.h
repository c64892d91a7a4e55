#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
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

// Each file's physical lines, by file.
using FileLines = std::vector<std::vector<std::string_view>>;

// Measures every file's lines as they will be written (the plan measuring), parts each file so
// that no page exceeds the budget, sets the parts in the plan and gathers the statement notes
// (by file, then line). The lines of all files are measured in one pool of chunks.
// `linkSizes` is linkSizeBounds of the model and plan.
void planSourceParts(const SourcePagesContext& context, const FileLines& lines,
                     std::span<const std::uint32_t> linkSizes, StatementNotes& notes);

// Writes the pages of every file, its parts as planned, all of them in one pool; the sink may
// be called from several threads at once (one page each).
void writeSourcePages(const SourcePagesContext& context, const FileLines& lines,
                      const PageSink& sink);

}  // namespace qx::html
