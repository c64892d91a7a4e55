#include "control/run_program.h"

#include <new>
#include <string>

#include "control/banner.h"
#include "control/completion.h"
#include "control/pause.h"
#include "control/run_context.h"
#include "output/cell_output.h"
#include "output/page_header.h"
#include "platform/memory_figures.h"
#include "report/print_reports.h"
#include "scan/first_pass.h"

namespace qx::control {

namespace {

constexpr const char* kTitleText = "Quorvex Program";
constexpr const char* kVersionText = "2.16";
constexpr const char* kVersionDate = "23 SEPTEMBER 1992";
constexpr int kClosingRuleCode = 238;
constexpr int kOutOfMemory = 7;

// What the pass and the reports hold is given back before the error screen is drawn: the
// allocation that failed may have left little room.
void releaseForOutOfMemory(RunContext& ctx) {
  for (auto& source : ctx.scan.sources) source.reset();
  std::string().swap(ctx.scan.pendingContinuation);
  std::string().swap(ctx.scan.includeLineCopy);
  ctx.report.preload.reset();
  ctx.report.referenceTable = {};
  platform::returnFreeMemory();
}

[[noreturn]] void runSteps(RunContext& ctx) {
  // The host hands every start a fresh RunContext; only the screen is left to clear.
  ctx.host.console().cls();
  armPauseKeys(ctx);

  ctx.control.titleText = kTitleText;
  ctx.control.versionDate = kVersionDate;
  ctx.control.versionText = kVersionText;
  showBanner(ctx, ctx.control.titleText, ctx.control.versionDate, ctx.control.versionText);
  pollPauseKeys(ctx);
  checkDisplay(ctx);
  pollPauseKeys(ctx);

  // The pass arms the global handler for the rest of the run.
  scan::runFirstPass(ctx);
  pollPauseKeys(ctx);
  // What the pass freed goes back before the reports reach the run's peak of memory.
  platform::returnFreeMemory();

  report::printReports(ctx);
  pollPauseKeys(ctx);

  output::printPageHeader(ctx, "End Xrf ", ctx.scan.sourceNames[1], kClosingRuleCode,
                          ctx.setup.layoutWidth, 1);
  output::cellOutput(ctx, "", output::kPageBreak);
  pollPauseKeys(ctx);
  completeRun(ctx);
}

}  // namespace

void runProgram(RunContext& ctx) {
  try {
    runSteps(ctx);
  } catch (const std::bad_alloc&) {
    // Out of memory anywhere, on a helper thread too (its failure comes back here), stops the
    // run as the numbered error.
    releaseForOutOfMemory(ctx);
    raise(ctx, kOutOfMemory);
  }
}

}  // namespace qx::control
