#pragma once

#include "output/output_state.h"
#include "report/report_state.h"

namespace qx::session {
struct Session;
}

namespace qx::report {

// The screen of the reading back and sorting: "sort pass 1".
void showSortPass(session::Session& session);
// Reads the work file back under the session's error handling, with its progress rows.
void loadReferences(session::Session& session, ReportState& report);
// Sorts the loaded references into report.referenceTable, showing the sort screen.
void sortReferences(session::Session& session, ReportState& report);
// Prints the report sections of the sorted table.
void printReports(session::Session& session, ReportState& report, output::OutputState& output);

}  // namespace qx::report
