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
  std::optional<SitePlan> plan;
  std::vector<std::uint32_t> linkSizes;
  BranchGroups branches;
  SymbolLists lists;
  const auto readAll = [&] {
    for (std::uint32_t f = 0; f < xref.files.size(); ++f) bytes[f] = read(xref.files[f]);
  };
  // Beside the reads, what needs the model alone: the line index, the index's branches and
  // lists, the plan's names and the links' sizes (which hang on names alone).
  const auto task = [&](unsigned t) {
    switch (t) {
      case 0: readAll(); break;
      case 1: lineIndex.emplace(xref); break;
      case 2: findBranchTargets(xref, branches); break;
      case 3: groupBranchUses(xref, branches); break;
      case 4:
        plan.emplace(xref);
        linkSizes = linkSizeBounds(xref, *plan);
        break;
      default: listSymbols(xref, lists); break;
    }
  };
  // Task t runs as job t; with fewer jobs the rest go to the jobs of the shorter tasks (2 and
  // on), or with the line index when there are two.
  constexpr unsigned kTasks = 6;
  const unsigned jobs = std::min(workers, kTasks);
  const auto jobOf = [&](unsigned t) {
    if (t < jobs) return t;
    return jobs > 2 ? 2 + (t - jobs) % (jobs - 2) : 1u;
  };
  const auto job = [&](unsigned j) {
    for (unsigned t = 0; t < kTasks; ++t)
      if (jobs < 2 || jobOf(t) == j) task(t);
  };
  if (jobs > 1) {
    platform::runInParallel(jobs, job);
  } else {
    job(0);
  }
  const SourcePagesContext context{xref, *lineIndex, *plan, pageBudget, workers};
  FileLines lines(xref.files.size());
  for (std::uint32_t f = 0; f < lines.size(); ++f) lines[f] = splitPhysicalLines(bytes[f], workers);
  StatementNotes notes;
  planSourceParts(context, lines, linkSizes, notes);
  writeIndexPages(xref, facts, notes, branches, lists, *plan, pageBudget, sink, workers);
  writeSourcePages(context, lines, sink);
}

}  // namespace qx::html
