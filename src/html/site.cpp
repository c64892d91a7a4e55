#include "html/site.h"

#include <string_view>
#include <vector>

#include "html/line_index.h"
#include "html/physical_lines.h"
#include "html/site_plan.h"
#include "html/source_pages.h"

namespace qx::html {

void buildSite(const xref::CrossReference& xref, const RunFacts& facts, const SourceReader& read,
               const PageSink& sink, std::size_t pageBudget, unsigned workers) {
  const LineIndex lineIndex(xref);
  SitePlan plan(xref);
  const SourcePagesContext context{xref, lineIndex, plan, pageBudget, workers};
  // The sources are read twice rather than held: parts and notes first, since the index is
  // written before the pages that link into it, then the pages themselves.
  StatementNotes notes;
  for (std::uint32_t f = 0; f < xref.files.size(); ++f) {
    const std::string bytes = read(xref.files[f]);
    planSourceParts(context, f, splitPhysicalLines(bytes), notes);
  }
  writeIndexPages(xref, facts, notes, plan, pageBudget, sink, workers);
  for (std::uint32_t f = 0; f < xref.files.size(); ++f) {
    const std::string bytes = read(xref.files[f]);
    writeSourcePages(context, f, splitPhysicalLines(bytes), sink);
  }
}

}  // namespace qx::html
