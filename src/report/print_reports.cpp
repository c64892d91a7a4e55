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
#include "report/reference_table.h"
#include "report/report_sections.h"

namespace qx::report {

namespace {

constexpr int kOutOfMemory = 7;
// Progress rows and the pause keys are looked at once per this many records: a large source
// gives millions of them.
constexpr long kProgressEvery = 4096;

void showLoading(RunContext& ctx, long loaded) {
  auto& con = ctx.host.console();
  double text = 0, memory = 0, stack = 0;
  con.memoryFigures(text, memory, stack);
  con.locate(19, 1);
  con.printNumber(static_cast<double>(loaded));
  con.nextZone();
  con.printNumber(text);
  con.nextZone();
  con.printNumber(memory);
  con.nextZone();
  con.printNumber(stack);
  con.newline();
}

void loadReferences(RunContext& ctx, ReferenceLoader& loader) {
  const std::string name = ctx.scan.workBaseName + ".$$4";
  ctx.report.workFile = control::attempt(ctx, [&] { return ctx.host.dos().openInput(name); });
  platform::InputFile& file = *ctx.report.workFile;
  ctx.scan.recordCount = 0;
  // Records are read a few ahead of the loader (see hold), never past a progress row, so that
  // the rows show the same counts and the pause keys are polled after the same records.
  long shown = 0;  // the count as it stood before the record last read
  const auto addHeld = [&] {
    if (loader.held() != 0) shown = loader.addHeld();
  };
  // A record is seen where it lies in the file's buffer. The end is met by a plain read, so
  // that the reads a fault counts are the same ones. The records read before a failed read
  // are loaded before its handler runs, as they would be one at a time.
  std::string last;
  const auto readNext = [&] {
    try {
      std::string_view line;
      if (file.readLineView(line)) {
        loader.hold(line);
        return true;
      }
      if (!file.readLine(last)) return false;
      loader.hold(last);
      return true;
    } catch (const platform::DosError&) {
      addHeld();
      throw;
    }
  };
  long read = 0;
  while (control::attempt(ctx, readNext)) {
    if (++read % kProgressEvery == 0) {
      addHeld();
      ctx.scan.recordCount = loader.loadedCount();
      showLoading(ctx, shown);
      control::pollPauseKeys(ctx);
    } else if (loader.held() == ReferenceLoader::kAhead) {
      addHeld();
    }
  }
  addHeld();
  if (read % kProgressEvery != 0) showLoading(ctx, shown);
  ctx.scan.recordCount = loader.loadedCount();
}

void sortReferences(RunContext& ctx, ReferenceLoader& loader) {
  auto& con = ctx.host.console();
  con.cls();
  con.locate(10, 1);
  con.print("** SORT IN PROGRESS, DO NOT TOUCH ** ");
  ctx.report.referenceTable = loader.takeSorted();
  con.locate(12, 1);
  con.printNumber(static_cast<double>(loader.lastRepeatIndex()));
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
      ReferenceLoader loader;
      loadReferences(ctx, loader);
      control::pollPauseKeys(ctx);
      sortReferences(ctx, loader);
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
    control::raise(ctx, kOutOfMemory);
  }
}

}  // namespace qx::report
