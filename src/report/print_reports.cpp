#include "report/print_reports.h"

#include <algorithm>
#include <array>
#include <new>
#include <span>
#include <string>

#include "control/error_handling.h"
#include "control/pause.h"
#include "control/run_context.h"
#include "output/cell_output.h"
#include "output/context_port.h"
#include "report/load_references.h"
#include "report/reference_table.h"
#include "report/report_sections.h"

namespace qx::report {

namespace {

constexpr int kOutOfMemory = 7;

void sortReferences(RunContext& ctx, ReferenceLoader& loader) {
  auto& con = ctx.host.console();
  con.cls();
  con.locate(10, 1);
  con.print("** SORT IN PROGRESS, DO NOT TOUCH ** ");
  long lastRepeatIndex = 0;
  ctx.report.referenceTable = takeSortedReferences(ctx, loader, lastRepeatIndex);
  con.locate(12, 1);
  con.printNumber(static_cast<double>(lastRepeatIndex));
  con.print("     ");
}

}  // namespace

void printReports(RunContext& ctx) {
  auto& con = ctx.host.console();
  con.cls();
  con.locate(12, 25);
  con.print("sort pass 1");
  try {
    {
      ReferenceLoader fresh;
      ReferenceLoader& loader = loadReferences(ctx, fresh);
      control::pollPauseKeys(ctx);
      sortReferences(ctx, loader);
      ctx.report.preload.reset();
    }
    control::pollPauseKeys(ctx);
    con.locate(12, 10);
    con.print("Now Printing Listing");
    output::cellOutput(ctx, "-", output::kPageBreak);

    output::ContextPort port(ctx);
    output::Engine engine = output::engineFor(ctx, port);
    SectionRun run{ctx.report.referenceTable.entries, engine,
                   [&ctx] { control::pollPauseKeys(ctx); }};
    printReportSections(run);
  } catch (const std::bad_alloc&) {
    // The table holds what memory holds; beyond that the run stops with "out of memory".
    ctx.report.referenceTable = {};
    ctx.report.preload.reset();
    control::raise(ctx, kOutOfMemory);
  }
}

}  // namespace qx::report
