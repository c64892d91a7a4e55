#pragma once

#include <string>

#include "output/output_state.h"
#include "report/report_state.h"
#include "scan/scan_state.h"
#include "xref/position_collector.h"

namespace qx::session {
struct Session;
}

namespace qx::control {

// The end of a completed run: every file closed, the where-used outputs written (when
// `positions` noted the pass), the closing question, the starting drive made current again,
// the bell and "Program Is DONE"; throws ProgramExit{0}.
[[noreturn]] void completeRun(session::Session& session, scan::ScanState& scan,
                              report::ReportState& report, output::OutputState& output,
                              const std::string& startDrive,
                              xref::PositionCollector* positions = nullptr);
// The closing question: "y" erases the work file.
void askEraseWorkFile(session::Session& session, const std::string& workBaseName);

}  // namespace qx::control
