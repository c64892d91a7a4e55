#pragma once

#include "control/control_state.h"
#include "control/error_handling.h"
#include "filesel/filesel_state.h"
#include "output/output_state.h"
#include "platform/host.h"
#include "platform/thread_budget.h"
#include "report/report_state.h"
#include "scan/scan_state.h"
#include "setup/setup_state.h"

namespace qx {

// All program state of one run. A restart from the pause menu builds a new one.
struct RunContext {
  explicit RunContext(platform::Host& h,
                      platform::ThreadBudget t = platform::ThreadBudget::ofThisProcess())
      : host(h), threads(t) {}

  platform::Host& host;
  platform::ThreadBudget threads;
  control::ControlState control;
  control::ErrorState errors;
  scan::ScanState scan;
  output::OutputState output;
  report::ReportState report;
  filesel::FileselState filesel;
  setup::SetupState setup;
};

// Closes every file the run has open (the output channel included).
void closeAllFiles(RunContext& ctx);

}  // namespace qx
