#include "control/run_program.h"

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

}  // namespace

void runProgram(RunContext& ctx) {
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

}  // namespace qx::control
