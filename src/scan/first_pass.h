#pragma once

#include <string_view>

#include "output/output_state.h"
#include "report/report_state.h"
#include "scan/scan_state.h"
#include "xref/position_collector.h"

namespace qx::session {
struct Session;
}

namespace qx::scan {

// The first pass over the source the session's position names at level 1: the opening blocks
// of the listing, the source and work file opened, every line read and scanned (list 1), the
// end of list 1. `printerDevice` gets the source's directory entry. `positions`, when given,
// is told the files read and where each item stands.
void runFirstPass(session::Session& session, ScanState& scan, output::OutputState& output,
                  report::ReportState& report, std::string_view printerDevice,
                  xref::PositionCollector* positions = nullptr);

}  // namespace qx::scan
