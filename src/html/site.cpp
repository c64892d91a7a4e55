#include "html/site.h"

#include <optional>
#include <string_view>
#include <vector>

#include "html/line_index.h"
#include "html/parallel.h"
#include "platform/signal_free_thread.h"
#include "html/physical_lines.h"
#include "html/site_plan.h"
#include "html/source_pages.h"

namespace qx::html {

void buildSite(const xref::CrossReference& xref, const RunFacts& facts, const SourceReader& read,
               const PageSink& sink, std::size_t pageBudget, unsigned workers) {
  // Each source is read once and held until its pages are written: the index, written before
  // the pages that link into it, needs the parts and notes of every file first. The reads stay
  // on this thread (as the pass read them); the line index is built beside them.
  std::vector<std::string> bytes(xref.files.size());
  std::optional<LineIndex> lineIndex;
  const auto readAll = [&] {
    for (std::uint32_t f = 0; f < xref.files.size(); ++f) bytes[f] = read(xref.files[f]);
  };
  if (workers > 1) {
    platform::runInParallel(2, [&](unsigned job) {
      if (job == 0) {
        readAll();
      } else {
        lineIndex.emplace(xref);
      }
    });
  } else {
    readAll();
    lineIndex.emplace(xref);
  }
  SitePlan plan(xref);
  const SourcePagesContext context{xref, *lineIndex, plan, pageBudget, workers};
  FileLines lines(xref.files.size());
  for (std::uint32_t f = 0; f < lines.size(); ++f) lines[f] = splitPhysicalLines(bytes[f], workers);
  StatementNotes notes;
  planSourceParts(context, lines, notes);
  const IndexPagesLeft index = writeIndexPages(xref, facts, notes, plan, pageBudget, sink, workers);
  writeSourcePages(context, lines, sink, index.count, index.write);
}

}  // namespace qx::html
