#include "html/site.h"

#include <algorithm>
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
  // on this thread (as the pass read them).
  std::vector<std::string> bytes(xref.files.size());
  std::optional<LineIndex> lineIndex;
  BranchGroups branches;
  const auto readAll = [&] {
    for (std::uint32_t f = 0; f < xref.files.size(); ++f) bytes[f] = read(xref.files[f]);
  };
  // Beside the reads: the line index, and the index's branches, which need the model alone.
  // Task t runs as job t, or with the line index when there are fewer jobs.
  const auto task = [&](unsigned t) {
    switch (t) {
      case 0: readAll(); break;
      case 1: lineIndex.emplace(xref); break;
      case 2: findBranchTargets(xref, branches); break;
      default: groupBranchUses(xref, branches); break;
    }
  };
  constexpr unsigned kTasks = 4;
  const unsigned jobs = std::min(workers, kTasks);
  const auto job = [&](unsigned j) {
    for (unsigned t = 0; t < kTasks; ++t)
      if (jobs < 2 || (t < jobs ? t : 1) == j) task(t);
  };
  if (jobs > 1) {
    platform::runInParallel(jobs, job);
  } else {
    job(0);
  }
  SitePlan plan(xref);
  const SourcePagesContext context{xref, *lineIndex, plan, pageBudget, workers};
  FileLines lines(xref.files.size());
  for (std::uint32_t f = 0; f < lines.size(); ++f) lines[f] = splitPhysicalLines(bytes[f], workers);
  StatementNotes notes;
  planSourceParts(context, lines, notes);
  writeIndexPages(xref, facts, notes, branches, plan, pageBudget, sink, workers);
  writeSourcePages(context, lines, sink);
}

}  // namespace qx::html
