#pragma once

#include "output/output_state.h"
#include "report/report_state.h"
#include "scan/scan_state.h"

namespace qx::control {

// Closes every file a run holds open, in this order: the sources, the work file being
// written, the work file being read back, the output channel. A failing close drops the file.
void closeRunFiles(scan::ScanState& scan, report::ReportState& report, output::OutputState& output);

}  // namespace qx::control
